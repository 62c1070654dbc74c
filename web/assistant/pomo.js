// The focus countdown. Time left is read from the wall clock (the end time while running, the seconds
// kept at a pause), so a throttled or suspended page still shows the right time and ends on time; the
// one-second ticker only redraws.

import { remind } from '../shell/desktop-notify.js';

const TICK_MS = 1000;

/** A minutes value as the countdown takes it: rounded; 0 or not a number is 30; clamped to 1..360. */
export function clampPomoMinutes(value) {
  const m = Math.round(Number(value === '' || value === null ? NaN : value));
  return Math.min(360, Math.max(1, Number.isFinite(m) && m !== 0 ? m : 30));
}

/** "MM:SS" of `seconds` left. */
export function formatLeft(seconds) {
  const s = Math.max(0, Math.floor(seconds));
  return `${String(Math.floor(s / 60)).padStart(2, '0')}:${String(s % 60).padStart(2, '0')}`;
}

/** The countdown record of the page, made at first use from `pomoMinutes`. */
export function pomoOf(app) {
  if (!app.pomo) {
    const total = Math.max(1, Number(app.state.pomoMinutes) || 30) * 60;
    app.pomo = { total, left: total, endsAt: null, ticker: null };
  }
  return app.pomo;
}

/** Seconds left at `nowMs`. */
export function pomoLeft(app, nowMs = app.clock.now()) {
  const p = pomoOf(app);
  if (p.endsAt === null) return p.left;
  return Math.max(0, Math.ceil((p.endsAt - nowMs) / 1000));
}

export const pomoRunning = (app) => pomoOf(app).endsAt !== null;

function label(app, text) {
  const button = app.doc.getElementById('btn-pomo-start');
  if (button) button.textContent = text;
}

export function renderPomo(app) {
  const display = app.doc.getElementById('pomo-display');
  if (display) display.textContent = formatLeft(pomoLeft(app));
}

// The typing pose belongs to a running countdown: whatever stops one gives the pet back its walk.
function leaveTypingPose(app) {
  const { pet } = app;
  if (pet && pet.mode === 'typing' && typeof pet.setMode === 'function') pet.setMode('walk');
}

function stopTicker(app) {
  const p = pomoOf(app);
  if (p.ticker !== null) app.clock.clearInterval(p.ticker);
  p.ticker = null;
}

/** Sets the length (see `clampPomoMinutes`), keeps it, and stops a running countdown at full length. */
export function applyPomoMinutes(app, minutes) {
  const m = clampPomoMinutes(minutes);
  app.state.pomoMinutes = m;
  app.saveState();
  const field = app.doc.getElementById('pomo-minutes-input');
  if (field) field.value = String(m);
  const p = pomoOf(app);
  if (pomoRunning(app)) leaveTypingPose(app);
  stopTicker(app);
  p.endsAt = null;
  p.total = p.left = m * 60;
  label(app, '开始专注');
  renderPomo(app);
  return m;
}

/** The start/pause button: pauses a running countdown, otherwise starts (again from the full length once it ran out). */
export function togglePomo(app) {
  const { pet } = app;
  const p = pomoOf(app);
  const nowMs = app.clock.now();
  if (pomoRunning(app)) {
    p.left = pomoLeft(app, nowMs);
    p.endsAt = null;
    stopTicker(app);
    label(app, '继续专注');
    leaveTypingPose(app);
    app.say(app.dialogues().assistant?.pomoPause, 2800);
    renderPomo(app);
    return;
  }
  if (p.left <= 0) p.left = p.total;
  p.endsAt = nowMs + p.left * 1000;
  label(app, '暂停');
  if (pet && typeof pet.setMode === 'function') {
    pet.setMode('typing');
    // The typing pose holds for the whole countdown rather than its usual few seconds.
    pet.poseAutoReturnTimer = 0;
  }
  app.say(app.dialogues().assistant?.pomoStart, 3600);
  p.ticker = app.clock.setInterval(() => tickPomo(app), TICK_MS);
  renderPomo(app);
}

/** One tick: redraws, and at zero ends the countdown with the pet's announcement. */
export function tickPomo(app) {
  const p = pomoOf(app);
  if (!pomoRunning(app)) return;
  renderPomo(app);
  if (pomoLeft(app) > 0) return;
  p.left = 0;
  p.endsAt = null;
  stopTicker(app);
  label(app, '开始专注');
  const { pet } = app;
  if (pet && typeof pet.setMode === 'function') pet.setMode('walk');
  if (pet && typeof pet.triggerJump === 'function') pet.triggerJump();
  remind(app, 'focus', app.dialogues().assistant?.pomoDone, 6200, { force: true, kind: 'reminder' });
}

export function resetPomo(app) {
  const p = pomoOf(app);
  if (pomoRunning(app)) leaveTypingPose(app);
  stopTicker(app);
  p.endsAt = null;
  p.left = p.total;
  label(app, '开始专注');
  renderPomo(app);
}
