import { test } from 'node:test';
import assert from 'node:assert/strict';
import { platformNote, showPlatformNote, LAYER_SHELL_NOTE, XWAYLAND_NOTE } from '../../../web/shell/platform-note.js';
import { fakeDoc } from './jumprope-fakes.mjs';

test('each Wayland path has its own note, and X11 none', () => {
  const cases = [
    ['a layer surface', { session: 'wayland', path: 'layer-shell' }, LAYER_SHELL_NOTE],
    ['XWayland', { session: 'wayland', path: 'xwayland' }, XWAYLAND_NOTE],
    ['a Wayland host that names no path', { session: 'wayland' }, LAYER_SHELL_NOTE],
    ['x11', { session: 'x11', path: 'x11' }, null],
    ['an older host without the field', {}, null],
    ['no answer at all', undefined, null],
  ];
  for (const [name, info, expected] of cases) assert.equal(platformNote(info), expected, name);
});

test('the note fills and unhides its element, and a later X11 answer hides it again', () => {
  const doc = fakeDoc(['behaviour-platform-note'], ['behaviour-platform-note']);
  const el = doc.els['behaviour-platform-note'];
  showPlatformNote(doc, { session: 'wayland' });
  assert.equal(el.textContent, LAYER_SHELL_NOTE, 'the note is set as text');
  assert.equal(el.classList.contains('hidden'), false, 'the note shows');
  showPlatformNote(doc, { session: 'x11' });
  assert.equal(el.classList.contains('hidden'), true, 'nothing to say: the element hides');
  assert.equal(el.textContent, '');
});

test('a panel without the element is left alone and the note still comes back', () => {
  assert.equal(showPlatformNote(fakeDoc([]), { session: 'wayland' }), LAYER_SHELL_NOTE);
});
