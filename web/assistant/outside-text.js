// Text from outside (AI replies, to-dos, memories, calendar titles) on its way to the screen or the prompt.

// Bidirectional embeddings, overrides and isolates: shown, they reorder what the user reads.
const BIDI_CONTROLS = /[\u202A-\u202E\u2066-\u2069]/g;
// Format characters (zero-width space and joiners, word joiner, soft hyphen, byte-order mark, ...).
const FORMAT_CHARACTERS = /\p{Cf}/gu;

/** `text` without bidirectional controls, for showing. */
export function dropBidiControls(text) {
  return String(text ?? '').replace(BIDI_CONTROLS, '');
}

/**
 * `text` as a reader of tags sees it: compatibility forms folded (full-width letters and colon) and
 * invisible format characters gone, so "[\u200bCMD:" and "［ＣＭＤ：" read as "[CMD:".
 */
export function foldForTagTest(text) {
  return String(text ?? '')
    .normalize('NFKC')
    .replace(FORMAT_CHARACTERS, '');
}
