// The state record: every setting and piece of progress that survives a restart, stored as one JSON
// object under one local-storage key. The two secrets live in the record but never in the stored text.

export const STORAGE_KEY = 'tafu_pet_state_v3';
export const SECRET_FIELDS = ['feishuCaldavPass', 'aiApiKey'];
export const DOCK_IDS = ['chat', 'voice', 'pin', 'wardrobe', 'assistant', 'fortune', 'relax', 'noise', 'settings'];

const DEFAULT_DOCK_ICONS = ['chat', 'voice', 'pin', 'wardrobe', 'assistant', 'settings'];

function defaultReminders() {
  return [
    { id: 1, type: 'daily', time: '09:30', text: '开工啦！马上做完～', enabled: true },
    { id: 2, type: 'daily', time: '12:30', text: '午休时间到！先去干饭歇会儿～', enabled: true },
    { id: 3, type: 'daily', time: '13:30', text: '下午开工啦，喝口水醒醒神～', enabled: true },
    { id: 4, type: 'daily', time: '19:30', text: '记得下班打卡哦～', enabled: true },
    { id: 5, type: 'interval', minutes: 45, text: '喝水时间到啦，补充水分～', enabled: true },
    { id: 6, type: 'interval', minutes: 60, text: '久坐对腰不好，起来伸个懒腰吧～', enabled: true },
  ];
}

function defaultTodos() {
  return [
    { id: 1, text: '右键固定双脚，把塔芙头拉超长', done: false },
    { id: 2, text: '试试给塔芙换上围巾和手套', done: false },
  ];
}

// Load rules. Each takes (stored record, key, default) and answers the value to keep.
const falsy = (s, k, d) => s[k] || d;
const missing = (s, k, d) => (k in s ? s[k] : d);
const secret = (_s, _k, d) => d;
// A name is text: a stored number becomes its digits; any other kind, or an empty text, the default.
const text = (s, k, d) => {
  const v = s[k];
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  return typeof v === 'string' && v !== '' ? v : d;
};
const asBoolean = (s, k) => !!s[k];
const listOrEmpty = (s, k, d) => (Array.isArray(s[k]) ? s[k] : d);
const nonEmptyList = (s, k, d) => (Array.isArray(s[k]) && s[k].length > 0 ? s[k] : d);
const keptUnlessFalsy = (s, k, d) =>
  s[k] === undefined || s[k] === null || s[k] === false || s[k] === 0 || s[k] === '' ? d : s[k];

// Every field in its stored order: [name, default maker, load rule].
const FIELDS = [
  ['userName', () => '朋友', text],
  ['hasUnboxed', () => false, missing],
  ['scale', () => 0.68, falsy],
  ['patrolMode', () => 'bottom', falsy],
  ['hoverMenu', () => true, missing],
  ['autoChat', () => true, missing],
  ['typingReact', () => true, missing],
  ['soundEnabled', () => true, missing],
  ['jrBest', () => 0, falsy],
  ['eatenCount', () => 0, falsy],
  ['pomoMinutes', () => 30, falsy],
  ['feishuCaldavUser', () => '', falsy],
  ['feishuCaldavPass', () => '', secret],
  // The user's own CalDAV server the password belongs to; "" for the built-in one.
  ['caldavServer', () => '', falsy],
  ['birthMonth', () => '', falsy],
  ['birthDay', () => '', falsy],
  ['city', () => '', falsy],
  ['fortuneLastDate', () => '', falsy],
  ['fortuneCache', () => null, falsy],
  ['aiProvider', () => 'free', falsy],
  ['aiApiKey', () => '', secret],
  // The provider the stored key was saved for: it goes to that provider only.
  ['aiKeyProvider', () => '', falsy],
  // For a custom key, the (normalised) address it was saved for: it goes to that address only.
  ['aiKeyAddress', () => '', falsy],
  ['aiBaseUrl', () => '', falsy],
  ['aiModel', () => '', falsy],
  // The model on this machine the user picked (provider `local`), and the address of its server.
  ['localModelBase', () => '', falsy],
  ['localModel', () => '', falsy],
  ['userMemories', () => [], listOrEmpty],
  ['lastProactiveChatTs', () => 0, falsy],
  ['dailyRandomOutfit', () => false, missing],
  ['lastRandomOutfitDate', () => '', falsy],
  ['offworkEnabled', () => true, missing],
  // Reminders go to the desktop's notifications even while the pet shows (while hidden they always do).
  ['desktopNotify', () => false, missing],
  ['offworkTime', () => '18:30', falsy],
  ['lastOffworkDate', () => '', falsy],
  ['lastFridayEggDate', () => '', falsy],
  ['lastBirthdayEggDate', () => '', falsy],
  ['isLiraeMama', () => false, asBoolean],
  ['ambientVolume', () => 0.45, missing],
  ['dockIcons', () => [...DEFAULT_DOCK_ICONS], nonEmptyList],
  ['customReminders', defaultReminders, keptUnlessFalsy],
  ['accessories', () => ({}), falsy],
  ['todos', defaultTodos, keptUnlessFalsy],
];

/** The record on a first launch: every field at its default. */
export function defaultState() {
  return parseState(null);
}

/**
 * Builds the record from the stored text (null when none is stored). Unparsable text, or text that is
 * not a JSON object, gives the defaults; fields the record does not know are dropped.
 */
export function parseState(text) {
  let stored = {};
  try {
    const parsed = JSON.parse(text ?? '{}');
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) stored = parsed;
  } catch {
    stored = {};
  }
  const state = {};
  for (const [key, makeDefault, rule] of FIELDS) state[key] = rule(stored, key, makeDefault());
  return state;
}

/**
 * The stored text of the record: every field in order except the secrets, `accessories` taken from
 * the engine's live map when one is given, `isLiraeMama` as a strict boolean.
 */
export function serializeState(state, liveAccessories) {
  const out = {};
  for (const [key] of FIELDS) {
    if (SECRET_FIELDS.includes(key)) continue;
    if (key === 'accessories') out[key] = liveAccessories || state.accessories || {};
    else if (key === 'isLiraeMama') out[key] = !!state.isLiraeMama;
    else out[key] = state[key];
  }
  return JSON.stringify(out);
}

/** The local calendar date of `ms` (milliseconds since the epoch) as the record writes dates: YYYY-MM-DD. */
export function localDateString(ms) {
  const d = new Date(ms);
  const two = (n) => String(n).padStart(2, '0');
  return `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

/** The most the stored record may take, in characters of its JSON text: a save never fails for size. */
export const RECORD_MAX_CHARS = 1024 * 1024;
const TODO_TEXT_MAX = 200;
const REMINDER_TEXT_MAX = 100;

const sizeOf = (value) => JSON.stringify(value).length + 1;
const clip = (text, max) =>
  typeof text === 'string' && Array.from(text).length > max ? Array.from(text).slice(0, max).join('') : text;

/**
 * Brings `state` within `maxChars` of stored text, in place, so that what stays on screen is what is
 * saved: texts over their bounds are cut, the cached fortune goes, then the oldest finished to-dos, the
 * oldest to-dos and the oldest reminders, one by one. Answers whether anything was taken.
 */
export function fitRecord(state, liveAccessories, maxChars = RECORD_MAX_CHARS) {
  let size = serializeState(state, liveAccessories).length;
  if (size <= maxChars) return false;
  const todos = Array.isArray(state.todos) ? state.todos : [];
  const reminders = Array.isArray(state.customReminders) ? state.customReminders : [];
  for (const t of todos) if (t) t.text = clip(t.text, TODO_TEXT_MAX);
  for (const r of reminders) if (r) r.text = clip(r.text, REMINDER_TEXT_MAX);
  state.fortuneCache = null;
  size = serializeState(state, liveAccessories).length;
  // To-dos are newest first, reminders oldest first.
  const drop = (list, at) => {
    size -= sizeOf(list[at]);
    list.splice(at, 1);
  };
  for (let i = todos.length - 1; i >= 0 && size > maxChars; i--) if (todos[i] && todos[i].done) drop(todos, i);
  while (size > maxChars && todos.length > 0) drop(todos, todos.length - 1);
  while (size > maxChars && reminders.length > 0) drop(reminders, 0);
  return true;
}
