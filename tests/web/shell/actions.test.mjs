import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createActions, trayAction } from '../../../web/shell/actions.js';

// An app whose parts record what the actions ask of them.
function recordingApp() {
  const calls = [];
  const note =
    (name) =>
    (...args) =>
      calls.push([name, ...args]);
  const pet = {
    jr: { active: false },
    enterJumpRope: note('enterJumpRope'),
    setMode: note('setMode'),
    isPinned: false,
  };
  const app = {
    pet,
    state: { jrBest: 3 },
    features: {},
    dialogues: () => ({}),
    say: note('say'),
    sayLine: note('sayLine'),
    panels: {
      togglePanel: note('togglePanel'),
      closeAllOverlaysExcept: note('closeAllOverlaysExcept'),
      openPanel: note('openPanel'),
    },
    desktop: { recallPet: note('recallPet'), triggerFeedFiles: note('triggerFeedFiles') },
  };
  return { app, calls };
}

test('the tray reaches its items through the action table', () => {
  const { app, calls } = recordingApp();
  const actions = createActions(app);
  const cases = [
    // [tray item, action id, what it asks for]
    ['open-wardrobe', 'toggle-wardrobe', ['togglePanel', 'panel-wardrobe']],
    ['open-assistant', 'toggle-assistant', ['togglePanel', 'panel-assistant']],
    ['open-settings', 'toggle-settings', ['togglePanel', 'panel-settings']],
    ['reset-pos', 'recall-pet', ['recallPet']],
  ];
  for (const [item, id, call] of cases) {
    const action = trayAction(actions, item);
    assert.equal(action && action.id, id, `tray item ${item}`);
    calls.length = 0;
    action.perform();
    assert.deepEqual(calls, [call], `${item} asks for ${call[0]}`);
  }
  assert.equal(trayAction(actions, 'quit'), undefined, 'items the host handles itself have no action');
  assert.equal(trayAction(actions, 'single-screen'), undefined, 'the single-screen notice is no tray item');
});

test('the jump-rope action closes every overlay, enters the game and invites with the best', () => {
  const { app, calls } = recordingApp();
  const action = createActions(app).get('start-jumprope');
  assert.equal(action.off, undefined, 'the action is on');
  action.perform();
  assert.deepEqual(calls.slice(0, 2), [['closeAllOverlaysExcept', null], ['enterJumpRope']]);
  const [name, line] = calls[2];
  assert.equal(name, 'sayLine');
  assert.deepEqual(
    [line.text, line.values, line.ms, line.force],
    ['准备好跳绳了吗 {name}？点「开始」或按空格开跳，当前最高纪录 {best} 下。', { best: 3 }, 3200, true],
  );
});
