// The scripted working day of the memory soak: what a user does with the pet over a day, in the page
// through the action table and the controls, against loopback servers (an OpenAI-compatible chat
// service; radicale for the calendar, in the real host).
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep, waitFor } from '../tests/e2e/desktop/harness.mjs';
import { startScriptedServer, chatCompletion } from '../tests/support/scripted-server.mjs';

export const CHAT_TURNS = 50;
const PANELS = [
  'toggle-wardrobe',
  'toggle-assistant',
  'toggle-settings',
  'open-fortune',
  'open-wordguess',
  'open-chat',
];
const POSES = ['pose-dance', 'pose-typing', 'pose-zen', 'pose-cocktail', 'pose-heart', 'pose-cry', 'pose-blep'];
const EFFECTS = ['triggerInkSplash', 'spawnPatHearts', 'spawnMouthBubble', 'burstBirthdayConfetti', 'spawnMusicNote'];
const BUBBLES = ['onClickPet', 'onHeadPat', 'onRapidPoke', 'onFling'];

/** Runs in the page before its scripts: `window.__day`, the steps of the day. */
export const DAY_PAGE_SCRIPT = `(() => {
  const $ = (id) => document.getElementById(id);
  const until = async (check, ms) => {
    const end = performance.now() + ms;
    while (!check()) {
      if (performance.now() > end) return false;
      await new Promise((r) => requestAnimationFrame(r));
    }
    return true;
  };
  const act = (id) => {
    const row = document.querySelector('#context-menu [data-action="' + id + '"]');
    if (row) row.click();
    return !!row;
  };
  const closeOpenPanels = () => {
    for (const b of document.querySelectorAll('.floating-panel:not(.hidden) .panel-close[data-close]')) b.click();
  };
  window.__day = {
    act,
    async panel(id) {
      act(id);
      await new Promise((r) => setTimeout(r, 0));
      closeOpenPanels();
      return document.querySelectorAll('.floating-panel:not(.hidden)').length;
    },
    async chat(text) {
      if ($('panel-chat').classList.contains('hidden')) act('open-chat');
      $('chat-input').value = text;
      $('btn-chat-send').click();
      const answered = await until(() => !document.querySelector('#chat-messages .thinking'), 30000);
      return { answered, shown: $('chat-messages').children.length };
    },
    bubble(name) {
      window.__pet.emit(name);
      return !$('speech-bubble').classList.contains('hidden');
    },
    effect(name, pose) {
      const pet = window.__pet;
      if (typeof pet[name] === 'function') pet[name](true);
      act(pose);
      return pet.mode;
    },
    jumpRope: {
      start() { act('start-jumprope'); return !$('jumprope-hud').classList.contains('hidden'); },
      jump() {
        const pet = window.__pet;
        if (pet.jr.state === 'ready' || pet.jr.state === 'tripped') pet.startJumpRope();
        else pet.jumpInRope();
        return pet.jr.state;
      },
      stop() { if (window.__pet.jr.active) window.__pet.stopJumpRope(); },
    },
    bindCalendar(user, pass) {
      $('feishu-user-input').value = user;
      $('feishu-pass-input').value = pass;
      $('btn-feishu-sync').click();
    },
    syncCalendar() {
      const refresh = $('btn-feishu-refresh');
      if (refresh) refresh.click();
      return $('feishu-status').textContent;
    },
    closeAll: closeOpenPanels,
  };
})();`;

const two = (n) => String(n).padStart(2, '0');
const stamp = (d) =>
  `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}T${two(d.getHours())}${two(d.getMinutes())}00`;

// A day's calendar: a daily stand-up series, a weekly review, and a meeting every half hour of the
// day, so that the card lists and the alerts fire while the day runs.
function writeCalendar(root) {
  const dir = join(root, 'collections', 'collection-root', 'alice', 'work');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, '.Radicale.props'), JSON.stringify({ tag: 'VCALENDAR', 'D:displayname': 'work' }));
  const today = new Date();
  today.setHours(9, 0, 0, 0);
  const event = (uid, lines) =>
    `BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tafu bench//EN\r\nBEGIN:VEVENT\r\nUID:${uid}\r\n` +
    `DTSTAMP:20250101T000000Z\r\n${lines.join('\r\n')}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n`;
  const files = {
    standup: event('standup', [`DTSTART:${stamp(today)}`, 'DURATION:PT15M', 'RRULE:FREQ=DAILY', 'SUMMARY:站会']),
    review: event('review', [`DTSTART:${stamp(today)}`, 'DURATION:PT1H', 'RRULE:FREQ=WEEKLY', 'SUMMARY:周评审']),
    slots: event('slots', [
      `DTSTART:${stamp(today)}`,
      'DURATION:PT10M',
      'RRULE:FREQ=MINUTELY;INTERVAL=30;COUNT=400',
      'SUMMARY:碰头',
    ]),
  };
  for (const [uid, body] of Object.entries(files)) writeFileSync(join(dir, `${uid}.ics`), body);
}

async function freePort() {
  const server = createServer();
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

async function startRadicale() {
  const root = mkdtempSync(join(tmpdir(), 'tafu-soak-caldav-'));
  const port = await freePort();
  writeFileSync(join(root, 'users'), 'alice:s3cret\n');
  writeFileSync(
    join(root, 'config'),
    `[server]\nhosts = 127.0.0.1:${port}\n[auth]\ntype = htpasswd\nhtpasswd_filename = ${join(root, 'users')}\n` +
      `htpasswd_encryption = plain\ndelay = 0\n[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = ${join(root, 'collections')}\n` +
      '[web]\ntype = none\n[logging]\nlevel = error\n',
  );
  writeCalendar(root);
  const child = spawn('radicale', ['--config', join(root, 'config')], { stdio: 'ignore' });
  const accepts = () =>
    new Promise((resolve) => {
      const s = createConnection({ host: '127.0.0.1', port }, () => (s.destroy(), resolve(true)));
      s.on('error', () => resolve(false));
    });
  await waitFor(accepts, 'radicale to listen', 20000);
  return {
    base: `http://127.0.0.1:${port}`,
    async stop() {
      child.kill('SIGTERM');
      await sleep(100);
      rmSync(root, { recursive: true, force: true });
    },
  };
}

/**
 * The loopback servers and what the page needs to use them. `run({evaluate, minute, minutes, speed,
 * stopped, only})` plays the day over `minutes` real minutes (`evaluate(body)` runs an async function body
 * in the page) and answers what was done; `only` lists the kinds of step to take (chat, sync, panel, bubble,
 * effect, game), all by default. `caldav: false` leaves the calendar out (browser preview).
 */
export async function startDay({ caldav = true } = {}) {
  let turn = 0;
  const chat = await startScriptedServer([
    {
      method: 'POST',
      path: /\/chat\/completions/,
      // Replies of a changing length, some with a command tag, as a real service's vary.
      body: () => ({
        body: chatCompletion(
          `第${++turn}条回复：` + '塔芙在呢～'.repeat(1 + (turn % 7)) + (turn % 5 === 0 ? '[CMD:add_todo:喝水]' : ''),
        ),
      }),
    },
    { path: /./, body: { ok: true } },
  ]);
  const calendar = caldav ? await startRadicale() : null;
  const settings = { ZHIPU_API_BASE: chat.base, WEATHER_SERVICE_BASE: chat.base, BUILTIN_ZHIPU_KEY: 'test-key' };
  return {
    hostEnv: calendar ? { TAFU_TEST_CALDAV_BASE: calendar.base } : {},
    startScript: `window.__TAFU_TEST_SETTINGS__ = ${JSON.stringify(settings)};\n${DAY_PAGE_SCRIPT}`,
    stored: { soundEnabled: true },
    async run({ evaluate, minute, minutes, speed, stopped, only = null }) {
      const doing = (kind) => !only || only.includes(kind);
      const done = { panels: 0, chats: 0, bubbles: 0, effects: 0, syncs: 0, jumps: 0, shownMessages: 0 };
      const safely = async (body) => {
        try {
          return await evaluate(body);
        } catch {
          return null;
        }
      };
      if (calendar && doing('sync')) await safely("window.__day.bindCalendar('alice', 's3cret'); return null;");
      // Each kind of step at its own pace; a calendar sync every 5 minutes of the day.
      const paces = {
        chat: minutes / CHAT_TURNS,
        sync: 5 / speed,
        panel: 1,
        bubble: 0.5,
        effect: 0.75,
      };
      const next = Object.fromEntries(Object.keys(paces).map((k) => [k, paces[k] / 2]));
      const gameAt = minutes * 0.4;
      let played = false;
      while (!stopped() && minute() < minutes) {
        const now = minute();
        if (doing('game') && !played && now >= gameAt) {
          played = true;
          await safely('window.__day.jumpRope.start(); return null;');
          for (let i = 0; i < 60 && !stopped(); i++) {
            await safely('window.__day.jumpRope.jump(); return null;');
            done.jumps++;
            await sleep(700);
          }
          await safely('window.__day.jumpRope.stop(); return null;');
        }
        if (doing('chat') && now >= next.chat && done.chats < CHAT_TURNS) {
          const r = await safely(
            `return await window.__day.chat(${JSON.stringify(`第${done.chats + 1}句：今天做什么呀`)});`,
          );
          if (r?.answered) done.chats++;
          if (r) done.shownMessages = r.shown;
          await safely('window.__day.closeAll(); return null;');
          next.chat += paces.chat;
        }
        if (doing('sync') && calendar && now >= next.sync) {
          if ((await safely('return window.__day.syncCalendar();')) !== null) done.syncs++;
          next.sync += paces.sync;
        }
        if (doing('panel') && now >= next.panel) {
          await safely(`return await window.__day.panel(${JSON.stringify(PANELS[done.panels % PANELS.length])});`);
          done.panels++;
          next.panel += paces.panel;
        }
        if (doing('bubble') && now >= next.bubble) {
          await safely(`return window.__day.bubble(${JSON.stringify(BUBBLES[done.bubbles % BUBBLES.length])});`);
          done.bubbles++;
          next.bubble += paces.bubble;
        }
        if (doing('effect') && now >= next.effect) {
          const i = done.effects++;
          await safely(
            `return window.__day.effect(${JSON.stringify(EFFECTS[i % EFFECTS.length])}, ${JSON.stringify(POSES[i % POSES.length])});`,
          );
          next.effect += paces.effect;
        }
        await sleep(1000);
      }
      return done;
    },
    async stop() {
      await chat.close();
      await calendar?.stop();
    },
  };
}
