// Birthdays: the user's (from the record) and the pet's own on 2 December. On either the pet wears its
// party hat all day, the dock and the menu offer the surprise, and the first start of the day invites
// to it. The party is staged: the pet arrives, brings the cake and sings, then waits for the wish.
import { localDateString } from './state.js';
import { isPlainEnter } from './SettingsPanel.js';

const INVITE_DELAY_MS = 2400;
const CAKE_AFTER_MS = 1850;
const PHRASES = ['祝你生日快乐～ ♪', '祝你生日快乐～ ♫', '祝亲爱的 {name} 生日快乐～ ♪', '祝你生日快乐！！♫'];
const THIRD_PHRASE_FIRST_NOTE = 12;

/** Whose birthday `nowMs` is: {user, pet}. */
export function birthdaysOn(nowMs, state) {
  const d = new Date(nowMs);
  const month = d.getMonth() + 1;
  const day = d.getDate();
  return {
    pet: month === 12 && day === 2,
    user: parseInt(state.birthMonth, 10) === month && parseInt(state.birthDay, 10) === day,
  };
}

/** The invitation's title and text. */
export function invitation({ user, pet }, userName) {
  const name = userName || '朋友';
  if (user && pet) {
    return {
      title: '咱俩的共同生日',
      text: '今天居然是 ' + name + ' 和塔芙共同的生日！我准备了一个小惊喜，要现在看看吗？',
    };
  }
  if (user) return { title: name + '的生日', text: '今天是你的生日！塔芙准备了一个小惊喜，要现在看看吗？' };
  return { title: '塔芙的生日', text: '今天是 12 月 2 日塔芙的生日！本鱼准备了一个小惊喜，要看看吗？' };
}

export class BirthdayParty {
  constructor(app) {
    this.app = app;
    this.active = false;
    this.stageTimer = null;
    this.isBirthday = false;
    this.lastPhrase = -1;
  }

  el(id) {
    return this.app.doc.getElementById(id);
  }

  get sound() {
    return this.app.pet.sound || null;
  }

  today() {
    return birthdaysOn(this.app.clock.now(), this.app.state);
  }

  build() {
    const on = (id, fn) => {
      const el = this.el(id);
      if (el) el.addEventListener('click', fn);
    };
    on('btn-bday-invite-yes', () => {
      this.hide('birthday-invite-hud');
      this.start();
    });
    on('btn-bday-invite-later', () => this.later());
    on('btn-bday-blow', () => this.blow());
    on('btn-bday-replay', () => this.start());
    on('btn-bday-stop', () => this.stop(false));
    const wish = this.el('bday-wish-input');
    if (wish) {
      wish.addEventListener('keydown', (event) => {
        if (isPlainEnter(event)) this.blow();
      });
    }
    Object.assign(this.app.features, {
      startBirthdayParty: () => this.start(),
      stopBirthdayParty: (silent) => this.stop(silent),
      blowBirthdayCandles: () => this.blow(),
      openBirthdayInvitePrompt: () => this.invite(),
      checkBirthdayEasterEgg: () => this.check(),
      syncBirthdayDayEntries: () => this.syncEntries(),
    });
  }

  show(id, shown) {
    const el = this.el(id);
    if (el) el.classList.toggle('hidden', !shown);
    return el;
  }

  hide(id) {
    this.show(id, false);
  }

  text(id, value) {
    const el = this.el(id);
    if (el) el.textContent = value;
  }

  /** Once at start: the hat, the day's entries, and the day's first invitation. */
  check() {
    const { app } = this;
    const { state } = app;
    const days = this.today();
    const birthday = days.user || days.pet;
    app.pet.birthdayHatOverride = birthday;
    this.syncEntries();
    const today = localDateString(app.clock.now());
    if (!birthday || !state.hasUnboxed || state.lastBirthdayEggDate === today) return;
    state.lastBirthdayEggDate = today;
    app.saveState();
    app.clock.setTimeout(() => this.invite(), INVITE_DELAY_MS);
  }

  /** The dock's cake button and the menu row show exactly on a birthday. */
  syncEntries() {
    const days = this.today();
    const birthday = days.user || days.pet;
    this.show('btn-dock-birthday', birthday);
    this.show('ctx-birthday-btn', birthday);
  }

  invite() {
    const { app } = this;
    const days = this.today();
    if (!days.user && !days.pet) return;
    app.closeAllOverlaysExcept('birthday-invite-hud');
    const { title, text } = invitation(days, app.state.userName);
    this.text('bday-invite-title', title);
    this.text('bday-invite-text', text);
    const card = this.show('birthday-invite-hud', true);
    if (card) app.positionSmallHudBesidePet(card);
    app.pet.triggerJump();
    app.syncUiPause();
  }

  later() {
    const { app } = this;
    this.hide('birthday-invite-hud');
    app.syncUiPause();
    app.say('好呀，今天随时点菜单栏的蛋糕图标都能打开惊喜～', 3800, { force: true });
  }

  cancelStage() {
    if (this.stageTimer !== null) this.app.clock.clearTimeout(this.stageTimer);
    this.stageTimer = null;
  }

  stopSong() {
    const sound = this.sound;
    if (sound && typeof sound.stopBirthdaySong === 'function') sound.stopBirthdaySong();
  }

  confetti() {
    const pet = this.app.pet;
    if (typeof pet.burstBirthdayConfetti === 'function') pet.burstBirthdayConfetti();
  }

  place() {
    const card = this.el('birthday-hud');
    if (card) this.app.positionSmallHudBesidePet(card);
  }

  stage(badge, text) {
    this.text('bday-stage-badge', badge);
    this.text('bday-phase-text', text);
  }

  showWish(shown) {
    this.show('bday-wish-input', shown);
    this.show('btn-bday-blow', shown);
  }

  /** Stage 1: the pet arrives in its hat; the cake and the song follow. */
  start() {
    const { app } = this;
    const { pet, features } = app;
    app.closeAllOverlaysExcept('birthday-hud');
    this.cancelStage();
    this.stopSong();
    if (typeof features.isAmbientPlaying === 'function' && features.isAmbientPlaying()) features.stopAmbientNoise();
    const days = this.today();
    this.isBirthday = days.user || days.pet;
    this.active = true;
    pet.birthdayHatOverride = true;
    pet.birthdayCakeActive = false;
    pet.birthdayCandlesLit = true;
    this.show('birthday-hud', true);
    this.place();
    this.stage('1/3 登场', '塔芙戴好派对帽，端着草莓蛋糕来啦！');
    const wish = this.el('bday-wish-input');
    if (wish) wish.value = '';
    this.showWish(false);
    this.confetti();
    pet.triggerJump();
    pet.setExpression('happy', 18);
    app.say('{name}！今天是你的专属生日派对，快看本鱼给你准备了啥——', 2200, { force: true });
    app.syncUiPause();
    this.stageTimer = app.clock.setTimeout(() => {
      this.stageTimer = null;
      if (this.active) this.sing();
    }, CAKE_AFTER_MS);
  }

  /** Stage 2: the cake, the dance and the song. */
  sing() {
    const { pet } = this.app;
    pet.birthdayCakeActive = true;
    pet.birthdayCandlesLit = true;
    pet.setMode('dance');
    this.stage('2/3 唱生日歌', '祝你生日快乐～ 塔芙正在端蛋糕跳舞！');
    this.place();
    this.lastPhrase = -1;
    const onNote = (note, phrase) => this.onNote(note, phrase);
    const onEnd = () => this.onSongEnd();
    const sound = this.sound;
    if (sound && typeof sound.playBirthdaySong === 'function') sound.playBirthdaySong(onNote, onEnd);
    else onEnd();
  }

  onNote(note, phrase) {
    if (!this.active) return;
    const { app } = this;
    const { pet } = app;
    pet.isTalking = true;
    if (note % 2 === 0 && typeof pet.spawnMusicNote === 'function') pet.spawnMusicNote();
    if (note === THIRD_PHRASE_FIRST_NOTE) this.confetti();
    if (phrase !== this.lastPhrase) {
      this.lastPhrase = phrase;
      app.say(PHRASES[phrase] || PHRASES[0], 2600, { force: true });
    }
  }

  /** Stage 3: waiting for the wish. */
  onSongEnd() {
    if (!this.active) return;
    const { app } = this;
    const { pet } = app;
    pet.isTalking = false;
    if (pet.mode === 'dance') pet.setMode('walk');
    this.stage('3/3 许愿吹蜡烛', '唱完啦！默默许个愿，然后点「吹灭蜡烛」吧～');
    this.showWish(true);
    this.place();
    this.confetti();
    app.say('快许个愿吧！许好就点「吹灭蜡烛」～', 4200, { force: true });
  }

  /** Blows the candles out; the wish is shown and spoken, never kept. */
  blow() {
    const { app } = this;
    const { pet } = app;
    if (!this.active || !pet.birthdayCandlesLit) return;
    const field = this.el('bday-wish-input');
    const wish = field ? String(field.value).trim() : '';
    pet.birthdayCandlesLit = false;
    if (typeof pet.spawnCandleSmoke === 'function') pet.spawnCandleSmoke();
    const sound = this.sound;
    if (sound && typeof sound.playBlowCandle === 'function') sound.playBlowCandle();
    this.confetti();
    pet.triggerJump();
    pet.setExpression('happy', 6.0);
    if (wish) {
      this.stage('愿望已收好', '塔芙偷偷替你记下心愿啦：「' + wish + '」，一定会实现！');
      app.say('呼——蜡烛灭啦！「{wish}」这个愿望本鱼替你向大海祈祷，一定成真！', 6200, {
        force: true,
        values: { wish },
      });
    } else {
      this.stage('愿望已收好', '呼——蜡烛吹灭啦！愿你新的一岁自由、开心、万事顺意！');
      app.say('呼——蜡烛吹灭啦！{name}生日快乐，草莓蛋糕分你最大那一块～', 6200, { force: true });
    }
    this.showWish(false);
  }

  /** Ends the party from any stage; the hat stays on for the rest of a birthday. */
  stop(silent) {
    const card = this.el('birthday-hud');
    const shown = !!card && !card.classList.contains('hidden');
    if (!this.active && !shown) return;
    const { app } = this;
    const { pet } = app;
    this.cancelStage();
    this.stopSong();
    this.active = false;
    pet.birthdayCakeActive = false;
    pet.birthdayCandlesLit = true;
    pet.birthdayHatOverride = this.isBirthday;
    if (pet.mode === 'dance') pet.setMode('walk');
    this.hide('birthday-hud');
    if (!silent) app.say('生日派对收好啦！祝你今年每一天都像今天一样闪闪发光～', 3800, { force: true });
    app.syncUiPause();
  }
}
