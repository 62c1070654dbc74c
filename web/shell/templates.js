// Line templates: the user's display name, placeholder filling and random picks.

const DEFAULT_NAME = '朋友';
const MASTER = '主人';

// The user name as text: a stored name of another kind, or an empty one, is the default.
function userName(state) {
  const name = state && state.userName;
  return typeof name === 'string' && name !== '' ? name : DEFAULT_NAME;
}

// "小明" → "小明主人"; a name that already ends in "主人" keeps its one suffix.
const asMaster = (name) => (name.endsWith(MASTER) ? name : name + MASTER);

/** The name the pet calls the user by, given the record and whether the maid dress is worn. */
export function displayName(state, wearsMaidOutfit) {
  const user = userName(state);
  if (state && state.isLiraeMama === true) return 'Lirae 妈妈';
  return wearsMaidOutfit ? asMaster(user) : user;
}

const PLACEHOLDER = /\{name\}主人|\{(\w+)\}/g;

/**
 * Fills the template's own placeholders in one pass: `{name}主人` with the plain name plus "主人",
 * `{name}` with the display name, and `{key}` with `values[key]` when given. Filled-in text is never
 * scanned again, so a file name or a user name holding "{name}" stays as it is.
 */
export function fillName(template, state, wearsMaidOutfit, values = null) {
  return String(template ?? '').replace(PLACEHOLDER, (whole, key) => {
    if (key === undefined) return asMaster(userName(state));
    if (key === 'name') return displayName(state, wearsMaidOutfit);
    if (values && Object.hasOwn(values, key)) return String(values[key]);
    return whole;
  });
}

/** Replaces the first occurrence of `{key}` with `value` (as text, never as a pattern). */
export function fillFirst(template, key, value) {
  return String(template ?? '').replace(`{${key}}`, () => String(value));
}

/** A uniformly random element of `list` (undefined for an empty or missing list). */
export function pick(list, random = Math.random) {
  if (!Array.isArray(list) || list.length === 0) return undefined;
  return list[Math.floor(random() * list.length)];
}

/** In-place Fisher–Yates shuffle: for i from the last index down to 1, swap i with j in 0..i. */
export function shuffle(list, random = Math.random) {
  for (let i = list.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return list;
}
