// Command tags in AI replies: "[CMD:" type ":" argument "]". The reply is untrusted, so the parser
// hands out at most one tag of each type, and the stripper removes every "[CMD:" span, valid or not.

const TAG = /\[CMD:([a-z_]+):([^\]]+)\]/g;
// An unclosed span runs to the end of the text: half a tag is never shown either.
const ANY_SPAN = /\[CMD:[^\]]*(?:\]|$)/g;

/** The tags of `text` in order of appearance, the first of each type only: [{type, argument}]. */
export function parseCommandTags(text) {
  const seen = new Set();
  const tags = [];
  for (const m of String(text ?? '').matchAll(TAG)) {
    if (seen.has(m[1])) continue;
    seen.add(m[1]);
    tags.push({ type: m[1], argument: m[2] });
  }
  return tags;
}

/** `text` without any "[CMD:" span, trimmed. */
export function stripCommandTags(text) {
  return String(text ?? '')
    .replace(ANY_SPAN, '')
    .trim();
}
