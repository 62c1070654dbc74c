// The persona system prompt: the pet's character sheet and the live context of this moment.
// (Being built: the signatures are fixed.)

/** The outfit phrase of the prompt. */
// eslint-disable-next-line no-unused-vars
export function describeCurrentOutfit(app) {
  return '经典光溜溜小橙鱼原装造型';
}

/** The system prompt for one request; `weather` is a weather record ({summary}) or null. */
// eslint-disable-next-line no-unused-vars
export function buildTafuSystemPrompt(app, weather) {
  return '';
}
