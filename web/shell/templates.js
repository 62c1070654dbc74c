// Line templates: the user's display name, placeholder filling and random picks.

const DEFAULT_NAME = '朋友';
const MASTER = '主人';

/** The name the pet calls the user by, given the record and whether the maid dress is worn. */
export function displayName(state, wearsMaidOutfit) {
  const user = state.userName || DEFAULT_NAME;
  if (state.isLiraeMama === true) return 'Lirae 妈妈';
  if (wearsMaidOutfit && !user.endsWith(MASTER)) return user + MASTER;
  return user;
}

/** Fills `{name}主人` with the plain name plus "主人", then every `{name}` with the display name. */
export function fillName(template, state, wearsMaidOutfit) {
  const user = state.userName || DEFAULT_NAME;
  return String(template ?? '')
    .split('{name}' + MASTER)
    .join(user + MASTER)
    .split('{name}')
    .join(displayName(state, wearsMaidOutfit));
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
