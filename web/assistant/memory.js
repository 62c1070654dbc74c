// Remembered facts about the user, from the messages they write (chat, voice, quick reply), and the
// creator easter egg: the creator, under her own name, can tell the pet who she is, and opt out again.

export const MEMORY_LIMIT = 14;
const NOTE_CHARS = 42;
const ANSWER_CHARS = 36;

const OPT_OUT = /(?:别|不要|不用|不许|别再)(?:叫|喊)我?妈妈/;
const CONFIRM =
  /(?:我就是|我是|就是我).*(?:妈妈|创作者|创造|设计|画了你|生了你)|(?:创造|设计)(?:了)?你(?:的人)?(?:是我|就是我)/;
const FACT = /我(很|最|挺|超|比较)?(喜欢|爱吃|爱喝|讨厌|不想|怕|是|习惯|常)/;

/** Whether `name` is the creator's: "Lirae" or "Lirae Vesk", any case, any or no space between. */
export function isCreatorName(name) {
  return /^lirae(?:\s*vesk)?$/i.test(String(name ?? '').trim());
}

/** The question tag the pet asked last by itself; the next remembered message answers it. */
export function setLastProactiveQuestion(app, tag) {
  app.lastProactiveQuestion = String(tag ?? '');
}

function noteOf(app, text) {
  const tag = app.lastProactiveQuestion;
  if (tag) {
    app.lastProactiveQuestion = '';
    return `${tag} -> ${text.slice(0, ANSWER_CHARS)}`;
  }
  return FACT.test(text) ? text.slice(0, NOTE_CHARS) : '';
}

/** Updates the creator flag and the memory store from one user message. */
export function recordUserMemoryFromText(app, text) {
  const { state } = app;
  const t = String(text ?? '').trim();
  if (t.length < 2) return;
  if (OPT_OUT.test(t)) {
    if (state.isLiraeMama) {
      state.isLiraeMama = false;
      app.saveState();
    }
  } else if (isCreatorName(state.userName) && CONFIRM.test(t) && !state.isLiraeMama) {
    state.isLiraeMama = true;
    app.saveState();
  }
  const note = noteOf(app, t);
  if (!note) return;
  const list = Array.isArray(state.userMemories) ? state.userMemories : [];
  if (list.includes(note)) return;
  list.push(note);
  state.userMemories = list.slice(-MEMORY_LIMIT);
  app.saveState();
}
