// The day-rhythm extras in Chromium with a fake clock and a recording pet: the off-work countdown, the
// relax guide, ambient sound and the birthday party.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openShell } from './shell-harness.mjs';

const at = (month, day, h, m, s = 0) => new Date(2026, month - 1, day, h, m, s).getTime();
const text = (s, id) => s.page.evaluate((i) => document.getElementById(i).textContent, id);
const shown = (s, id) => s.page.evaluate((i) => !document.getElementById(i).classList.contains('hidden'), id);
const modes = (s) => s.pet("pet.calls.filter(([c]) => c === 'setMode').map(([, m]) => m)");
const stored = async (s) => JSON.parse(await s.storedState());
const base = { hasUnboxed: true, autoChat: false, userName: '小林' };

test('off-work on a Monday: one minute left at 18:29:30, the warning, then the announcement once', async () => {
  const s = await openShell({ stored: base, clockStart: at(3, 2, 18, 29, 30) });
  try {
    assert.equal(await text(s, 'offwork-countdown'), '距离下班还有 1 分钟');
    assert.equal(await text(s, 'offwork-sub'), '下班时间 18:30');
    assert.equal(await s.bubble(), '还有 1 分钟下班！收收尾准备溜咯～', 'the start inside the last 15 minutes warns');
    await s.run(30500); // the check at 18:30:00
    assert.equal(await text(s, 'offwork-countdown'), '已到下班时间，快去撒欢！');
    assert.equal(await s.bubble(), '到点下班啦！小林辛苦了一天，快合上电脑去享受生活吧～');
    assert.equal((await stored(s)).lastOffworkDate, '2026-03-02');
    await s.run(120000);
    assert.deepEqual(await modes(s), ['cocktail', 'offwork'], 'each once');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('off-work on Saturday: the weekend text and nothing announced', async () => {
  const s = await openShell({ stored: base, clockStart: at(3, 7, 18, 25) });
  try {
    await s.run(120000);
    assert.equal(await text(s, 'offwork-countdown'), '周末愉快！好好放空～');
    assert.equal(await text(s, 'offwork-sub'), '今天不上班，塔芙陪你一起躺平');
    assert.deepEqual(await modes(s), []);
    assert.notEqual((await stored(s)).lastOffworkDate, '2026-03-07');
  } finally {
    await s.close();
  }
});

test('Friday: one dance at 15:00, the cocktail with the Friday wording at the first check after 18:15', async () => {
  const s = await openShell({ stored: base, clockStart: at(3, 6, 15, 0) });
  try {
    assert.equal(await s.bubble(), '检测到今天是周五下午！塔芙自动开启周五快乐模式，再坚持一会儿就放假啦～');
    await s.run(60000);
    assert.deepEqual(await modes(s), ['dance'], 'one dance');
    assert.equal((await stored(s)).lastFridayEggDate, '2026-03-06');

    await s.page.clock.setSystemTime(at(3, 6, 18, 14, 40));
    await s.run(30000);
    assert.deepEqual(await modes(s), ['dance', 'cocktail']);
    assert.equal(await s.bubble(), '最后 15 分钟就周五下班啦！本鱼已经把酒杯擦亮，准备庆祝周末！');
    await s.run(60000);
    assert.deepEqual(await modes(s), ['dance', 'cocktail'], 'the warning once a day');

    // A changed time is saved and checked at once; an emptied one counts as 18:30.
    await s.page.evaluate(() => document.getElementById('btn-assistant').click());
    await s.page.click('#offwork-details summary');
    await s.page.fill('#offwork-time-input', '18:20');
    assert.equal((await stored(s)).offworkTime, '18:20');
    assert.equal(await text(s, 'offwork-countdown'), '距离下班还有 4 分钟');
    await s.page.fill('#offwork-time-input', '');
    await s.page.dispatchEvent('#offwork-time-input', 'change');
    assert.equal((await stored(s)).offworkTime, '18:30');
    assert.equal(await text(s, 'offwork-countdown'), '距离下班还有 14 分钟');
  } finally {
    await s.close();
  }
});

test('the breathing guide: its phases and chimes, the closing line after 60 s; a panel ends it silently', async () => {
  const s = await openShell({ stored: base });
  try {
    await s.run(7000);
    await s.page.evaluate(() => document.getElementById('btn-assist-breath').click());
    assert.equal(await shown(s, 'breath-hud'), true);
    assert.deepEqual(await s.pet('[pet.breathActive, pet.breathTargetScale]'), [true, 1.13]);
    assert.equal(await text(s, 'breath-phase-text'), '跟着塔芙，慢慢吸气...');
    assert.equal(await text(s, 'breath-timer'), '01:00');
    await s.run(6000);
    assert.equal(await text(s, 'breath-timer'), '00:54');
    assert.deepEqual(await s.pet('pet.breathTargetScale'), 0.94);
    await s.run(54000);
    assert.equal(await shown(s, 'breath-hud'), false, 'over after 60 s');
    assert.equal(await s.bubble(), '呼——深呼吸结束，感觉整个人轻松多了吧～');
    const chimes = await s.pet("pet.sound.played.filter(([k]) => k === 'breathChime').map(([, p]) => p[0]).join('')");
    // The last second starts a new breath in: its chime, then the closing one.
    assert.equal(chimes, 'ihe'.repeat(5) + 'ii', 'a chime at each change of phase and one at the end');
    assert.deepEqual(await s.pet('[pet.breathActive, pet.breathTargetScale]'), [false, 1]);

    await s.run(4000);
    await s.page.evaluate(() => document.getElementById('btn-assist-eye').click());
    assert.equal(await s.pet('pet.breathActive'), false);
    assert.equal(await text(s, 'breath-phase-text'), '把视线移开屏幕，看看 6 米外的远方...');
    await s.run(3000);
    await s.page.evaluate(() => document.getElementById('btn-settings').click());
    assert.equal(await shown(s, 'breath-hud'), false, 'a panel ends the guide');
    assert.equal(await s.bubble(), null, 'silently');
    await s.run(60000);
    assert.equal(await s.bubble(), null, 'and its timer is gone');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('ambient sound: a chip twice turns it on and off; the volume is saved and comes back after a restart', async () => {
  const s = await openShell({ stored: base });
  try {
    await s.run(7000);
    await s.page.evaluate(() => document.getElementById('btn-assistant').click());
    await s.page.click('#ambient-details summary');
    assert.equal(await s.page.inputValue('#ambient-vol-slider'), '45');
    await s.page.click('[data-ambient="lofi_rain"]');
    assert.equal(await s.bubble(), '已开启电钢 Lo-Fi，戴上耳机干活或发呆都很舒服～');
    assert.equal(await s.pet('pet.sound.ambient'), 'lofi_rain');
    const lit = () =>
      s.page.evaluate(() => [
        [...document.querySelectorAll('#ambient-chips .active')].map((c) => c.dataset.ambient),
        document.getElementById('btn-dock-noise').classList.contains('active'),
      ]);
    assert.deepEqual(await lit(), [['lofi_rain'], true]);
    await s.page.click('[data-ambient="lofi_rain"]');
    assert.equal(await s.pet('pet.sound.ambient'), null, 'the same chip again stops it');
    assert.deepEqual(await lit(), [['off'], false]);

    await s.page.focus('#ambient-vol-slider');
    await s.page.keyboard.press('ArrowRight');
    assert.equal((await stored(s)).ambientVolume, 0.46);
    await s.page.click('[data-ambient="underwater"]');
    assert.deepEqual(await s.pet('pet.sound.played.at(-1)'), ['startAmbient', 'underwater', 0.46]);
    await s.page.reload();
    assert.equal(await s.page.inputValue('#ambient-vol-slider'), '46');
    assert.equal(await s.pet('pet.sound.ambient'), undefined, 'no sound after a restart');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('2 December with the same birthday: the shared invitation once a day, 2.4 s after start', async () => {
  const s = await openShell({ stored: { ...base, birthMonth: '12', birthDay: '2' }, clockStart: at(12, 2, 9, 0) });
  try {
    assert.equal(await s.pet('pet.birthdayHatOverride'), true, 'the hat all day');
    assert.equal(await shown(s, 'btn-dock-birthday'), true);
    await s.run(2380);
    assert.equal(await shown(s, 'birthday-invite-hud'), false);
    await s.run(40);
    assert.equal(await shown(s, 'birthday-invite-hud'), true);
    assert.equal(await text(s, 'bday-invite-title'), '咱俩的共同生日');
    assert.equal(
      await text(s, 'bday-invite-text'),
      '今天居然是 小林 和塔芙共同的生日！我准备了一个小惊喜，要现在看看吗？',
    );
    await s.page.click('#btn-bday-invite-later');
    assert.equal(await s.bubble(), '好呀，今天随时点菜单栏的蛋糕图标都能打开惊喜～');
    assert.equal((await stored(s)).lastBirthdayEggDate, '2026-12-02');
    await s.page.reload();
    await s.run(5000);
    assert.equal(await shown(s, 'birthday-invite-hud'), false, 'not again the same day');
    assert.equal(await s.pet('pet.birthdayHatOverride'), true);
  } finally {
    await s.close();
  }
});

test('the party: arrival, the cake and the song, the wish blown out; ending it keeps the hat on a birthday', async () => {
  const s = await openShell({ stored: base, clockStart: at(12, 2, 9, 0) });
  try {
    await s.run(2500);
    await s.page.click('#btn-bday-invite-yes');
    assert.equal(await text(s, 'bday-stage-badge'), '1/3 登场');
    assert.equal(await s.bubble(), '小林！今天是你的专属生日派对，快看本鱼给你准备了啥——');
    assert.equal(await shown(s, 'btn-bday-blow'), false);
    await s.run(1850);
    assert.equal(await text(s, 'bday-stage-badge'), '2/3 唱生日歌');
    assert.deepEqual(await s.pet('[pet.birthdayCakeActive, pet.mode]'), [true, 'dance']);

    // The song: 25 notes in four phrases, then its end.
    const phraseOf = (n) => (n < 6 ? 0 : n < 12 ? 1 : n < 19 ? 2 : 3);
    const sung = [];
    for (let n = 0; n < 25; n++) {
      await s.pet(`(pet.sound.song.onNote(${n}, ${phraseOf(n)}), 0)`);
      if (n === 0 || phraseOf(n) !== phraseOf(n - 1)) sung.push(await s.bubble());
    }
    assert.deepEqual(sung, ['祝你生日快乐～ ♪', '祝你生日快乐～ ♫', '祝亲爱的 小林 生日快乐～ ♪', '祝你生日快乐！！♫']);
    assert.equal(
      await s.pet("pet.calls.filter(([c]) => c === 'spawnMusicNote').length"),
      13,
      'a note on every even one',
    );
    await s.pet('(pet.sound.song.onEnd(), 0)');
    assert.equal(await text(s, 'bday-stage-badge'), '3/3 许愿吹蜡烛');
    assert.equal(await s.pet('pet.mode'), 'walk');
    assert.equal(await shown(s, 'bday-wish-input'), true);

    await s.page.fill('#bday-wish-input', '  天天开心  ');
    await s.page.evaluate(() =>
      document
        .getElementById('bday-wish-input')
        .dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true })),
    );
    assert.equal(await s.pet('pet.birthdayCandlesLit'), true, 'not while composing');
    await s.page.press('#bday-wish-input', 'Enter');
    assert.equal(await s.pet('pet.birthdayCandlesLit'), false);
    assert.equal(await text(s, 'bday-phase-text'), '塔芙偷偷替你记下心愿啦：「天天开心」，一定会实现！');
    assert.equal(await s.bubble(), '呼——蜡烛灭啦！「天天开心」这个愿望本鱼替你向大海祈祷，一定成真！');
    assert.equal((await s.storedState()).includes('天天开心'), false, 'the wish is not kept');

    await s.page.click('#btn-bday-stop');
    assert.equal(await shown(s, 'birthday-hud'), false);
    assert.equal(await s.bubble(), '生日派对收好啦！祝你今年每一天都像今天一样闪闪发光～');
    assert.deepEqual(await s.pet('[pet.birthdayHatOverride, pet.birthdayCakeActive]'), [true, false]);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});
