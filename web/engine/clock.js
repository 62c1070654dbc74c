// The engine's clocks besides update(dt): the page's monotonic clock (milliseconds) for pointer
// bookkeeping, and the local time of day for the lunch nap. Replaceable so tests need no real time.
const defaultSource = {
  nowMs: () => performance.now(),
  minuteOfDay: () => {
    const d = new Date();
    return d.getHours() * 60 + d.getMinutes();
  },
};
let source = defaultSource;

/** Milliseconds of the page's monotonic clock. */
export function nowMs() {
  return source.nowMs();
}

/** Local time of day in whole minutes since midnight. */
export function minuteOfDay() {
  return source.minuteOfDay();
}

/** Overrides either clock ({nowMs, minuteOfDay}); `null` restores the real ones. */
export function setClockSource(overrides) {
  source = { ...defaultSource, ...(overrides || {}) };
}
