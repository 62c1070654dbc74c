import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SettingsPanel, isCreatorName, isPlainEnter, CREATOR_LINE } from '../../../web/shell/SettingsPanel.js';
import { Autostart } from '../../../web/shell/settings-autostart.js';

test("the creator's name: either word order of spacing and case, never a part of the family name", () => {
  const cases = [
    ['Lirae Vesk', true],
    ['lirae vesk', true],
    ['  LIRAE   VESK  ', true],
    ['liraevesk', true],
    ['Lirae', true],
    ['lirae\tvesk', true],
    ['Lirae Ves', false],
    ['Lirae V', false],
    ['Vesk', false],
    ['Lirae Vesk2', false],
    ['小 Lirae', false],
  ];
  for (const [name, expected] of cases) assert.equal(isCreatorName(name), expected, JSON.stringify(name));
});

test('Enter acts only when no input method is composing', () => {
  const cases = [
    [{ key: 'Enter', isComposing: false, keyCode: 13 }, true, 'a plain Enter'],
    [{ key: 'Enter', isComposing: true, keyCode: 13 }, false, 'composing'],
    [{ key: 'Enter', isComposing: false, keyCode: 229 }, false, 'the IME key code without the flag'],
    [{ key: 'a', isComposing: false, keyCode: 65 }, false, 'another key'],
  ];
  for (const [event, expected, why] of cases) assert.equal(isPlainEnter(event), expected, why);
});

// An app with a name field and a save button, whose parts record what the panel asks of them.
function nameApp(state) {
  const calls = [];
  const field = { value: '' };
  const button = { textContent: '保存', disabled: false, style: { opacity: '' } };
  const timers = [];
  const app = {
    state: { userName: '朋友', isLiraeMama: false, ...state },
    pet: { triggerJump: () => calls.push(['jump']) },
    doc: { getElementById: (id) => ({ 'user-name-input': field, 'save-name-btn': button })[id] || null },
    features: {},
    clock: { setTimeout: (fn, ms) => timers.push([fn, ms]), clearTimeout: () => {} },
    dialogues: () => ({ settings: { nameSaved: 'saved {name}' } }),
    saveState: () => calls.push(['save']),
    say: (text, ms, options) => calls.push(['say', text, ms, options]),
  };
  return { app, calls, field, button, timers, panel: new SettingsPanel(app) };
}

test('saving the name: blank changes nothing; the creator is asked about unless confirmed; others end it', () => {
  const creatorSay = ['say', CREATOR_LINE, 5200, { force: true, values: { typed: 'lirae vesk' } }];
  const savedSay = ['say', 'saved {name}', 3800, { force: true }];
  const cases = [
    // [typed, confirmed before, calls, name after, confirmed after, why]
    ['   ', false, [], '朋友', false, 'a blank name is ignored without feedback'],
    ['  小林 ', false, [['save'], savedSay], '小林', false, 'trimmed and saved'],
    [' lirae vesk ', false, [['save'], ['jump'], creatorSay], 'lirae vesk', false, 'the creator question'],
    ['Lirae', true, [['save'], savedSay], 'Lirae', true, 'a confirmed creator gets the ordinary line'],
    ['小林', true, [['save'], savedSay], '小林', false, 'another name ends the confirmation'],
  ];
  for (const [typed, confirmed, expected, nameAfter, confirmedAfter, why] of cases) {
    const { app, calls, field, panel } = nameApp({ isLiraeMama: confirmed });
    field.value = typed;
    panel.saveUserName();
    assert.deepEqual(calls, expected, why);
    assert.equal(app.state.userName, nameAfter, why);
    assert.equal(app.state.isLiraeMama, confirmedAfter, why);
  }
});

test('the save button says so for 1.5 s, then is back', () => {
  const { field, button, timers, panel } = nameApp();
  field.value = '小林';
  panel.saveUserName();
  assert.deepEqual([button.textContent, button.disabled, button.style.opacity], ['已保存', true, '0.55']);
  assert.equal(timers.length, 1);
  assert.equal(timers[0][1], 1500);
  timers[0][0]();
  assert.deepEqual([button.textContent, button.disabled, button.style.opacity], ['保存', false, '']);
});

// The autostart switch over a fake host channel that answers each command from `answers`.
function autostartApp(answers, { bridge = true } = {}) {
  const sent = [];
  const said = [];
  const listeners = [];
  const box = {
    checked: true,
    disabled: false,
    title: '',
    addEventListener: (type, fn) => listeners.push(fn),
  };
  const note = {
    textContent: '',
    classList: {
      hidden: true,
      toggle(_c, on) {
        this.hidden = on;
      },
    },
  };
  const app = {
    bridge: bridge ? {} : null,
    win: {
      __TAFU_BRIDGE__: {
        invoke(command, args) {
          sent.push([command, args]);
          const answer = answers[command];
          return typeof answer === 'function' ? answer(args) : answer;
        },
      },
    },
    say: (text, ms, options) => said.push([text, options.values.reason]),
  };
  const autostart = new Autostart(app);
  const flip = (on) => {
    box.checked = on;
    listeners.forEach((fn) => fn());
    return new Promise((resolve) => setTimeout(resolve, 0));
  };
  return { autostart, box, note, sent, said, flip };
}

test('autostart: the switch shows what the host answers, also after a failure', async () => {
  const denied = '无法写入自启动文件夹 /x/autostart：Permission denied';
  const { autostart, box, note, sent, said, flip } = autostartApp({
    get_autostart: Promise.resolve({ enabled: true, error: '' }),
    set_autostart: ({ enabled }) =>
      Promise.resolve(enabled ? { enabled: false, error: denied } : { enabled: false, error: '' }),
  });
  await autostart.build(box, note);
  assert.deepEqual(sent, [['get_autostart', {}]]);
  assert.equal(box.checked, true, 'on when the host finds the entry');
  assert.equal(box.disabled, false);

  await flip(false);
  assert.equal(box.checked, false);
  await flip(true);
  assert.equal(box.checked, false, 'a failed write leaves the switch off');
  assert.equal(note.textContent, denied);
  assert.equal(note.classList.hidden, false);
  assert.deepEqual(said, [['开机自启动没设置成功：{reason}', denied]]);
  assert.deepEqual(sent.slice(1), [
    ['set_autostart', { enabled: false }],
    ['set_autostart', { enabled: true }],
  ]);
});

test('autostart: off and unusable without a host; off when the host refuses or answers nonsense', async () => {
  const preview = autostartApp({}, { bridge: false });
  await preview.autostart.build(preview.box, preview.note);
  assert.deepEqual([preview.box.checked, preview.box.disabled, preview.sent], [false, true, []]);

  for (const answer of [Promise.reject(new Error('unknown command: get_autostart')), Promise.resolve(null)]) {
    const old = autostartApp({ get_autostart: answer });
    await old.autostart.build(old.box, old.note);
    assert.deepEqual([old.box.checked, old.box.disabled], [false, false]);
  }
});
