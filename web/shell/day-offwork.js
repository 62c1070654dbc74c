// The off-work countdown: the card in the assistant panel, the 15-minute warning, the announcement at
// the end of the working day and the Friday-afternoon dance. Checked at start, every 30 s and when the
// time changes.
import { localDateString } from './state.js';
import { remind } from './desktop-notify.js';

export const DEFAULT_OFFWORK_TIME = '18:30';
const CHECK_EVERY_MS = 30000;
const WARNING_MINUTES = 15;
const MISSED_AFTER_MINUTES = 5;

/**
 * What the card says at `nowMs` for the off-work time `time` ("HH:MM"; empty counts as 18:30), and
 * the day's facts the announcements need: minutes left (rounded up; 0 or less once it is time).
 */
export function offworkCard(nowMs, time) {
  const shown = time || DEFAULT_OFFWORK_TIME;
  const now = new Date(nowMs);
  const day = now.getDay();
  const weekend = day === 0 || day === 6;
  const friday = day === 5;
  const [hours, minutes] = shown.split(':').map((part) => parseInt(part, 10) || 0);
  const target = new Date(now.getFullYear(), now.getMonth(), now.getDate(), hours, minutes, 0, 0).getTime();
  const diff = Math.ceil((target - nowMs) / 60000);
  let main;
  let sub;
  if (weekend) {
    main = '周末愉快！好好放空～';
    sub = '今天不上班，塔芙陪你一起躺平';
  } else if (diff <= 0) {
    main = friday ? '周五下班啦！周末快乐！' : '已到下班时间，快去撒欢！';
    sub = '设定下班时间 ' + shown;
  } else {
    const h = Math.floor(diff / 60);
    const m = diff % 60;
    main = h >= 1 ? `距离下班还有 ${h} 小时 ${String(m).padStart(2, '0')} 分钟` : `距离下班还有 ${m} 分钟`;
    sub = '下班时间 ' + shown;
  }
  return { main, sub, diff, weekend, friday, hour: now.getHours() };
}

export class OffworkClock {
  constructor(app) {
    this.app = app;
    this.warnedOn = '';
  }

  el(id) {
    return this.app.doc.getElementById(id);
  }

  build() {
    const field = this.el('offwork-time-input');
    if (field) {
      field.value = this.app.state.offworkTime || '';
      field.addEventListener('change', () => this.setTime(field.value));
    }
    this.app.features.tickOffworkAndFriday = () => this.tick();
  }

  start() {
    this.tick();
    this.app.clock.setInterval(() => this.tick(), CHECK_EVERY_MS);
  }

  setTime(value) {
    this.app.state.offworkTime = value || DEFAULT_OFFWORK_TIME;
    this.app.saveState();
    this.tick();
  }

  /** Updates the card and makes the day's announcements that are due. */
  tick() {
    const { app } = this;
    const { state, pet } = app;
    const nowMs = app.clock.now();
    const card = offworkCard(nowMs, state.offworkTime);
    const main = this.el('offwork-countdown');
    const sub = this.el('offwork-sub');
    if (main) main.textContent = card.main;
    if (sub) sub.textContent = card.sub;

    if (!state.offworkEnabled || card.weekend || !state.hasUnboxed) return;
    if (pet.mode === 'sleep' || (pet.jr && pet.jr.active)) return;
    const today = localDateString(nowMs);
    const { diff, friday } = card;
    if (diff > 0 && diff <= WARNING_MINUTES && this.warnedOn !== today) {
      this.warnedOn = today;
      pet.setMode('cocktail');
      pet.triggerJump();
      const line = friday
        ? `最后 ${diff} 分钟就周五下班啦！本鱼已经把酒杯擦亮，准备庆祝周末！`
        : `还有 ${diff} 分钟下班！收收尾准备溜咯～`;
      remind(app, 'offwork', line, 6000, { force: true, kind: 'reminder' });
    } else if (diff <= 0 && diff >= -MISSED_AFTER_MINUTES && state.lastOffworkDate !== today) {
      state.lastOffworkDate = today;
      app.saveState();
      pet.setMode('offwork');
      pet.triggerJump();
      const line = friday
        ? '周五正式下班！！{name}周末玩得开心，今晚高低得干一杯（或者旺仔牛奶）～'
        : '到点下班啦！{name}辛苦了一天，快合上电脑去享受生活吧～';
      remind(app, 'offwork', line, 6500, { force: true, kind: 'reminder' });
    } else if (friday && card.hour >= 14 && card.hour < 18 && state.lastFridayEggDate !== today) {
      state.lastFridayEggDate = today;
      app.saveState();
      pet.setMode('dance');
      app.say('检测到今天是周五下午！塔芙自动开启周五快乐模式，再坚持一会儿就放假啦～', 5000, { force: true });
    }
  }
}
