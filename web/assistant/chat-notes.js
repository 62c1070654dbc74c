// What an AI reply did, under its bubble in the chat panel: a note per tag that ran (with an undo for
// what it added), a one-click offer per tag held back for the user to confirm, and the button to the
// settings card when there is no key at all. Every text is set as text.
import { runTafuCommand } from './commands.js';
import { dropBidiControls } from './outside-text.js';

const UNDO_LABEL = '撤销';
const OFFER_LABEL = '好呀';
const SETTINGS_LABEL = '打开灵感设置';

function line(app, className, text) {
  const el = app.doc.createElement('div');
  el.className = className;
  el.textContent = dropBidiControls(text);
  return el;
}

function button(app, label, onClick) {
  const b = app.doc.createElement('button');
  b.type = 'button';
  b.className = 'chat-note-button';
  b.textContent = label;
  b.addEventListener('click', onClick);
  return b;
}

/** A note of something done; with `undo`, a button that takes it back once. */
export function noteLine(app, note, undo) {
  const el = line(app, 'chat-done', note);
  if (typeof undo === 'function') {
    el.appendChild(
      button(app, UNDO_LABEL, () => {
        undo();
        el.textContent = `已撤销：${note}`;
        el.classList.add('undone');
      }),
    );
  }
  return el;
}

/** An offer: the question and a button that runs the command once, leaving its note in its place. */
export function offerLine(app, offer) {
  const el = line(app, 'chat-offer', offer.question);
  el.appendChild(
    button(app, OFFER_LABEL, () => {
      const done = runTafuCommand(app, offer.type, offer.argument);
      const note = done ? done.note || done.refusal : '没能完成，换个说法再试试吧';
      el.replaceWith(noteLine(app, note, done && done.undo));
    }),
  );
  return el;
}

/** The settings card of the chat's provider, opened and scrolled into view. */
export function openAiSettings(app) {
  const { doc } = app;
  if (app.panels && typeof app.panels.openPanel === 'function') app.panels.openPanel('panel-settings');
  else if (typeof app.togglePanel === 'function') app.togglePanel('panel-settings');
  for (const id of ['profile-details', 'ai-advanced']) {
    const details = doc.getElementById(id);
    if (details) details.open = true;
  }
  const card = doc.getElementById('profile-details');
  if (card && typeof card.scrollIntoView === 'function') card.scrollIntoView({ behavior: 'smooth', block: 'start' });
}

/** The button under the no-key answer. */
export function settingsLine(app) {
  const el = app.doc.createElement('div');
  el.className = 'chat-offer';
  el.appendChild(button(app, SETTINGS_LABEL, () => openAiSettings(app)));
  return el;
}

/** Puts the notes and offers of `outcome` ({notes, offers}) under `bubble`. */
export function appendOutcome(app, bubble, { notes, offers }) {
  if (!bubble) return;
  for (const { note, undo } of notes) bubble.appendChild(noteLine(app, note, undo));
  for (const offer of offers) bubble.appendChild(offerLine(app, offer));
}
