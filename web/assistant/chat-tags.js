// Command tags in AI replies: "[CMD:" type ":" argument "]". The reply is untrusted: every tag runs, but
// only so many of one type and in all, and the stripper removes every "[CMD:" span, valid or not, look-
// alikes too, again and again until none is left, so removing one can never assemble another.

export const TAGS_PER_TYPE = 5;
export const TAGS_PER_REPLY = 10;

const TAG = /\[CMD:([a-z_]+):([^\]]+)\]/g;
// An opener as a reader sees it: any case, full-width forms, invisible format characters between its
// letters. An unclosed span runs to the end of the text: half a tag is never shown either.
const GAP = '[\\p{Cf}\\s]*';
const ANY_SPAN = new RegExp(`[\\[［]${GAP}[cＣｃ]${GAP}[mＭｍ]${GAP}[dＤｄ]${GAP}[:：][^\\]］]*(?:[\\]］]|$)`, 'giu');

/** Every tag of `text` in order of appearance: [{type, argument}]. */
export function parseCommandTags(text) {
  return Array.from(String(text ?? '').matchAll(TAG), (m) => ({ type: m[1], argument: m[2] }));
}

/**
 * The tags that may run: in order, at most 5 of one type and 10 in all. Answers {kept, dropped}, the
 * count of the tags left out.
 */
export function capCommandTags(tags) {
  const perType = new Map();
  const kept = [];
  for (const tag of tags) {
    const count = perType.get(tag.type) || 0;
    if (count >= TAGS_PER_TYPE || kept.length >= TAGS_PER_REPLY) continue;
    perType.set(tag.type, count + 1);
    kept.push(tag);
  }
  return { kept, dropped: tags.length - kept.length };
}

/** `text` without any "[CMD:" span, trimmed; stripped until nothing changes. */
export function stripCommandTags(text) {
  let before = String(text ?? '');
  for (;;) {
    const after = before.replace(ANY_SPAN, '');
    if (after === before) return after.trim();
    before = after;
  }
}
