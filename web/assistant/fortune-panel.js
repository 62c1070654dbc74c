// The fortune panel ("塔芙占卜"): its three tabs, the birthday form, and the one way it is opened.
import { callTafuAI } from './ai.js';
import { buildTafuSystemPrompt } from './persona.js';
import { fetchTodayWeather } from './weather.js';
import { getDateDisplay } from './dates.js';
import { knownBirthday, revealDailyFortune } from './fortune-daily.js';
import { newDivinationCooldown } from './fortune-cooldown.js';
import { startTarot } from './tarot.js';
import { startFortuneSticks } from './fortune-sticks.js';
import { callFeature } from '../shell/features.js';
import { mysticOn, mysticOff, sayForced } from './mystic-pet.js';

const PANEL = 'panel-fortune';
const MORNING_BEFORE_HOUR = 11;

export const FORTUNE_LINES = {
  autoShownMorning: '早呀 {name}！新的一天开始了，塔芙捧着今天的运势盒等你呢～',
  autoShownLater: '嗨 {name}，好久不见！塔芙给你留了今天的运势盲盒，来看看今天怎么样～',
  askMorning: '早呀 {name}！新的一天开始了，塔芙捧着今天的运势盒等你拆呢，告诉我你的生日吧？',
  askLater: '嗨 {name}，好久不见！塔芙给你留了今天的运势盲盒，填个生日拆开看看吧～',
  manual: '运势盒拿出来啦，让塔芙帮你瞧瞧今天手气怎么样～',
  badBirthday: '先告诉我你的生日（月/日）呀，不然本鱼的六条腿算不准星轨！',
};

/**
 * The collaborators of the panel's AI features, the real ones unless a test passes its own:
 * `callAI(messages, options)`, `systemPrompt(weather)`, `weather(force)`, `now()`.
 */
export function fortuneDeps(app, deps = {}) {
  return {
    callAI: deps.callAI || ((messages, options) => callTafuAI(app, messages, options)),
    systemPrompt: deps.systemPrompt || ((weather) => buildTafuSystemPrompt(app, weather)),
    weather: deps.weather || ((force) => fetchTodayWeather(app, force)),
    now: deps.now || (() => app.clock.now()),
  };
}

/** Binds the panel and registers `openFortunePanel` and `revealDailyFortune`. */
export function startFortunePanel(app, deps = {}) {
  const { doc } = app;
  const el = (id) => doc.getElementById(id);
  const ctx = { deps: fortuneDeps(app, deps), cooldown: deps.cooldown || newDivinationCooldown() };
  const tarot = startTarot(app, ctx);
  startFortuneSticks(app, ctx);
  const reveal = (options) => revealDailyFortune(app, ctx.deps, options);

  function placePanel() {
    const panel = el(PANEL);
    if (panel && app.panels.isOpen(PANEL)) app.positionPanelBesidePet(panel);
    else app.panels.openPanel(PANEL);
  }

  function fillForm() {
    const set = (id, value) => {
      const field = el(id);
      if (field) field.value = value == null ? '' : String(value);
    };
    set('fortune-month', app.state.birthMonth);
    set('fortune-day', app.state.birthDay);
    set('fortune-city', app.state.city);
  }

  function showForm() {
    const setup = el('fortune-setup');
    if (setup) setup.classList.remove('hidden');
    const result = el('fortune-result');
    if (result) result.classList.add('hidden');
  }

  function selectTab(tab) {
    for (const button of doc.querySelectorAll('#fortune-tabs [data-tab]')) {
      button.classList.toggle('lit', button.dataset.tab === tab);
    }
    for (const pane of doc.querySelectorAll('#panel-fortune [data-pane]')) {
      pane.classList.toggle('hidden', pane.dataset.pane !== tab);
    }
    const body = el(PANEL) && el(PANEL).querySelector('.panel-body');
    if (body) body.scrollTop = 0;
    if (tab === 'sticks') {
      mysticOff(app);
      if (app.pet) app.pet.sticksMonkOverride = true;
    } else mysticOn(app);
    if (tab === 'tarot') tarot.playTarotShuffleAnim();
  }

  // The tab shown last, for the mystic look on opening.
  const currentTab = () => {
    const lit = doc.querySelector('#fortune-tabs [data-tab].lit');
    return lit ? lit.dataset.tab : 'daily';
  };

  async function openFortunePanel({ manual = false } = {}) {
    const birthday = knownBirthday(app.state);
    const morning = new Date(app.clock.now()).getHours() < MORNING_BEFORE_HOUR;
    if (!manual && birthday) {
      const shown = await reveal({ silentOnFail: true });
      if (!shown) return;
      mysticOn(app);
      placePanel();
      sayForced(app, morning ? FORTUNE_LINES.autoShownMorning : FORTUNE_LINES.autoShownLater, 6000);
      return;
    }
    if (currentTab() === 'sticks') {
      mysticOff(app);
      if (app.pet) app.pet.sticksMonkOverride = true;
    } else mysticOn(app);
    placePanel();
    fillForm();
    if (manual) sayForced(app, FORTUNE_LINES.manual, 4200);
    else sayForced(app, morning ? FORTUNE_LINES.askMorning : FORTUNE_LINES.askLater, 6500);
    if (birthday) {
      await reveal({});
      return;
    }
    showForm();
    const weather = await ctx.deps.weather(false);
    const meta = el('fortune-meta');
    if (meta)
      meta.textContent = getDateDisplay(new Date(ctx.deps.now())) + ' · ' + ((weather && weather.summary) || '未知');
  }

  function lightCrystalBall() {
    const month = parseInt(el('fortune-month') ? el('fortune-month').value : '', 10);
    const day = parseInt(el('fortune-day') ? el('fortune-day').value : '', 10);
    if (!(month >= 1 && month <= 12 && day >= 1 && day <= 31)) {
      sayForced(app, FORTUNE_LINES.badBirthday, 3400);
      return Promise.resolve(false);
    }
    app.state.birthMonth = String(month);
    app.state.birthDay = String(day);
    const city = el('fortune-city');
    app.state.city = city ? city.value.trim() : app.state.city;
    app.saveState();
    callFeature(app.features, 'syncAiSettingsUI');
    return reveal({ forceRegen: true });
  }

  function chatAboutIt() {
    mysticOff(app);
    if (typeof app.perform === 'function') app.perform('open-chat');
  }

  for (const button of doc.querySelectorAll('#fortune-tabs [data-tab]')) {
    button.addEventListener('click', () => selectTab(button.dataset.tab));
  }
  const click = (id, action) => {
    const b = el(id);
    if (b) b.addEventListener('click', action);
  };
  click('btn-fortune-light', () => lightCrystalBall());
  click('btn-fortune-edit', () => {
    fillForm();
    showForm();
  });
  click('btn-fortune-chat', chatAboutIt);

  Object.assign(app.features, {
    openFortunePanel: (options) => openFortunePanel(options),
    revealDailyFortune: (options) => reveal(options),
  });
  return { openFortunePanel, lightCrystalBall, selectTab, ctx };
}
