import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chatApp, workEffects } from './chat-fakes.mjs';
import { tryExecuteDirectCommand, matchDirectCommand } from '../../../web/assistant/chat-direct.js';

const MIN = 60000;

test('direct commands: each phrase runs its command and answers its line; others go to the AI', () => {
  const cases = [
    // [text, reply (RegExp, or '' for "to the AI"), work effects, shell calls, pet mode, why]
    ['帮我加个待办：写周报', /记到今日待办里了：「写周报」/, ['todo:写周报'], [], 'walk', 'the to-do'],
    ['添加todo 发版本', /「发版本」/, ['todo:发版本'], [], 'walk', 'todo in Latin letters'],
    ['20分钟后提醒我喝水', /20 分钟后我准时提醒你「喝水」/, [], [], 'walk', 'a one-shot is a timer only'],
    [
      '每天9：05提醒我写日报',
      /每天 09:05 我准时提醒你「写日报」/,
      ['daily:09:05:写日报'],
      [],
      'walk',
      'full-width colon',
    ],
    ['每天9点30分提醒我喝水', /每天 09:30/, ['daily:09:30:喝水'], [], 'walk', '"30分…提醒我" is a clock time'],
    ['每天 9:30', /每天 09:30 我准时提醒你「时间到啦」/, ['daily:09:30:时间到啦'], [], 'walk', 'a bare daily time'],
    ['每天8点半提醒我站起来', /每天 08:30/, ['daily:08:30:站起来'], [], 'walk', '"半" is half past'],
    ['每天25:99提醒我开会', /没有「25:99」这个时间/, [], [], 'walk', 'an impossible time adds nothing'],
    ['每天 24:00', /没有「24:00」/, [], [], 'walk', 'the bare form checks too'],
    ['换上女仆装', /换好啦/, [], [['preset', 'maid']], 'walk', 'maid'],
    ['变成美人鱼吧', /换好啦/, [], [['preset', 'mermaid']], 'walk', 'mermaid'],
    ['不穿了', /换回原装造型/, [], [['preset', 'clear']], 'walk', '"不穿了" is the clear command, no negation'],
    ['跳个舞', /马上安排/, [], [], 'dance', 'a pose'],
    ['比心', /马上安排/, [], [], 'heart', 'heart'],
    ['跳个舞给我看看嘛', '', [], [], 'walk', 'poses match the whole text only'],
    ['看看今日运势', /水晶球/, [], [['perform', 'open-fortune']], 'walk', 'the fortune panel'],
    ['玩答案之书', /答案之书翻开啦/, [], [['perform', 'open-oracle']], 'walk', 'the oracle, through its action'],
    ['一起玩跳绳', /跳绳开整/, [], [['perform', 'start-jumprope']], 'walk', 'the game'],
    ['打开衣橱', /已经帮你打开啦/, [], [['togglePanel', 'panel-wardrobe']], 'walk', 'a panel'],
    ['打开设置', /已经帮你打开啦/, [], [['togglePanel', 'panel-settings']], 'walk', 'settings'],
    // Negated requests are talk, not commands.
    ['我不想跳绳', '', [], [], 'walk', 'a negated game'],
    ['别换女仆装', '', [], [], 'walk', 'a negated outfit'],
    ['我不要每天9点提醒我', '', [], [], 'walk', 'a negated reminder'],
    ['特别想跳绳', /跳绳开整/, [], [['perform', 'start-jumprope']], 'walk', '"别" inside 特别 is no negation'],
    ['20分钟后提醒我不要迟到', /「不要迟到」/, [], [], 'walk', 'a negation after the command is its text'],
    ['今天好累啊', '', [], [], 'walk', 'plain talk'],
  ];
  for (const [text, reply, work, calls, mode, why] of cases) {
    const { app, calls: made } = chatApp();
    const line = tryExecuteDirectCommand(app, text);
    if (reply === '') assert.equal(line, '', `${why}: «${text}» goes to the AI`);
    else assert.match(line, reply, `${why}: «${text}»`);
    assert.deepEqual(workEffects(app), work, `${why}: work tools after «${text}»`);
    assert.deepEqual(made, calls, `${why}: shell calls after «${text}»`);
    assert.equal(app.pet.mode, mode, `${why}: the pet's mode after «${text}»`);
  }
});

test('focus: the minutes clamp to 1..180 with 25 for 0, a running countdown restarts at the new length', () => {
  for (const [text, minutes] of [
    ['专注500分钟', 180],
    ['专注0分钟', 25],
    ['开始番茄钟 45 分钟', 45],
  ]) {
    const { app, pomo } = chatApp();
    assert.match(tryExecuteDirectCommand(app, text), new RegExp(`开启 ${minutes} 分钟专注倒计时`), text);
    assert.deepEqual(pomo(), { minutes, running: true }, `${text}: a ${minutes}-minute countdown runs`);
  }
  const { app, pomo } = chatApp();
  tryExecuteDirectCommand(app, '专注30分钟');
  app.clock.advance(10 * MIN);
  tryExecuteDirectCommand(app, '专注20分钟');
  app.clock.advance(19 * MIN);
  assert.deepEqual(pomo(), { minutes: 20, running: true }, 'the second command started a fresh 20 minutes');
});

test('one-shot reminders: the pet jumps and says the text once the minutes have passed', () => {
  const { app } = chatApp();
  tryExecuteDirectCommand(app, '20分钟后提醒我');
  app.clock.advance(20 * MIN - 1);
  assert.equal(app.said.filter((s) => s.kind === 'reminder').length, 0, 'not before the time');
  app.clock.advance(1);
  const said = app.said.find((s) => s.kind === 'reminder');
  assert.deepEqual(
    [said.text, said.values, said.force, said.ms, app.pet.jumps],
    ['时间到啦 {name}！「{text}」', { text: '时间到啦' }, true, 7000, 1],
    'the default text, forced, with a jump',
  );
});

// The sentences a user types, read at Monday 2026-12-14 10:00: the action each one asks for.
// 'ai' = talk for the AI; 'line:…' = answered with a line (matched) and nothing done.
const SENTENCES = [
  // Clock times are clock times: a one-shot reminder for the minutes until then, within 8 hours.
  ['下午3点20分提醒我开会', 'remind_once:320|开会', 'the clock time that became a 20-minute countdown'],
  ['3点20分提醒我打电话', 'remind_once:320|打电话', 'without a part of the day, the next 3:20 (15:20)'],
  ['3点提醒我开会', 'remind_once:300|开会', '3点 at 10:00 is 15:00, not tomorrow 03:00'],
  ['中午12点提醒我吃饭', 'remind_once:120|吃饭', '中午12点 is noon'],
  ['中午1点半提醒我午休结束', 'remind_once:210|午休结束', '中午1点半 is 13:30'],
  ['12:30提醒我取外卖', 'remind_once:150|取外卖', 'HH:MM'],
  ['10：30提醒我站会', 'remind_once:30|站会', 'full-width colon'],
  ['晚上6点提醒我下班', 'remind_once:480|下班', 'exactly 480 minutes is still one-shot'],
  ['今天下午5点叫我健身', 'remind_once:420|健身', '叫我 asks too'],
  ['晚上7点提醒我健身', 'line:离现在太远啦', 'past 480 minutes: too far, the daily form offered'],
  ['明早8点10分提醒我交报告', 'line:每天08:10提醒我交报告', 'tomorrow morning is too far for a one-shot'],
  ['明天下午3点提醒我', 'line:明天 15:00 离现在太远啦', 'a named day'],
  ['今晚12点提醒我关电脑', 'line:明天 00:00', '今晚12点 is the midnight ending today'],
  ['凌晨12点提醒我', 'line:00:00', '凌晨12点 is midnight'],
  ['明晚12点提醒我', 'line:后天 00:00', '明晚12点 is the midnight ending tomorrow'],
  ['下午13点70分提醒我', 'line:没有「13:70」这个时间', 'an impossible minute'],
  ['25:99提醒我开会', 'line:没有「25:99」这个时间', 'an impossible hour'],
  // Daily reminders, with a part of the day too.
  ['每天下午3点20分提醒我喝水', 'remind_daily:15:20|喝水', 'daily with 下午'],
  ['每天晚上10点30分提醒我睡觉', 'remind_daily:22:30|睡觉', 'daily with 晚上'],
  ['每天9：05提醒我写日报', 'remind_daily:9:05|写日报', 'full-width colon'],
  ['每天9点30分提醒我喝水', 'remind_daily:9:30|喝水', '"30分…提醒我" is a clock time'],
  ['每天8点半提醒我站起来', 'remind_daily:8:30|站起来', '"半" is half past'],
  ['每日7点叫我起床', 'remind_daily:7:00|起床', '每日 and 叫我'],
  ['每天中午12点提醒我吃饭', 'remind_daily:12:00|吃饭', 'noon, daily'],
  ['每天 9:30', 'remind_daily:9:30|时间到啦', 'a bare daily time'],
  ['每天25:99提醒我开会', 'line:没有「25:99」这个时间', 'impossible, daily'],
  // Relative one-shot reminders.
  ['20分钟后提醒我喝水', 'remind_once:20|喝水', 'minutes'],
  ['20分钟后提醒我', 'remind_once:20|时间到啦', 'the default text'],
  ['半小时后提醒我收衣服', 'remind_once:30|收衣服', 'half an hour'],
  ['2小时后提醒我开会', 'remind_once:120|开会', 'hours'],
  ['20分钟后提醒我不要迟到', 'remind_once:20|不要迟到', 'a negation after the command is its text'],
  // Refusals count only right before the command's own words; 别忘了 asks.
  ['别忘了每天9点提醒我吃药', 'remind_daily:9:00|吃药', '别忘了 is no refusal'],
  ['我不要熬夜了，每天23:00提醒我睡觉', 'remind_daily:23:00|睡觉', 'a refusal in another clause'],
  ['不要忘记20分钟后提醒我关火', 'remind_once:20|关火', '不要忘记 asks'],
  ['我不要每天9点提醒我', 'ai', 'a refused daily reminder, and no one-shot from its clock time'],
  ['别20分钟后提醒我', 'ai', 'a refused one-shot'],
  ['要不要一起玩跳绳', 'open:jumprope', '要不要 asks'],
  ['我不想跳绳', 'ai', 'a refused game'],
  ['特别想跳绳', 'open:jumprope', '"别" inside 特别'],
  ['别换女仆装', 'ai', 'a refused outfit'],
  ['不要女仆装了，换回原装吧', 'preset:clear', 'the refusal cancels the maid, the clear still runs'],
  // Outfits need the outfit as the object of 换/穿.
  ['换个话题吧，新年快乐', 'ai', '换个话题 is no outfit'],
  ['换个话题，聊聊女仆咖啡厅', 'ai', 'neither is a later 女仆'],
  ['换上女仆装', 'preset:maid', 'maid'],
  ['给我换一套财神装', 'preset:cny', 'cny with a measure word'],
  ['来一套新年装', 'preset:cny', '来一套'],
  ['变成美人鱼吧', 'preset:mermaid', 'mermaid'],
  ['穿上西装去上班', 'preset:office', 'office'],
  ['换成高僧造型', 'preset:zen', 'zen'],
  ['不穿了', 'preset:clear', '"不穿了" is the clear command'],
  ['我穿了一件新衣服，女仆同事都说好看', 'ai', 'an outfit word far from the verb'],
  // The rest.
  ['帮我加个待办：写周报', 'add_todo:写周报', 'the to-do'],
  ['帮我加个待办：明天下午3点开会', 'add_todo:明天下午3点开会', 'a to-do holding a clock time stays a to-do'],
  ['添加todo 发版本', 'add_todo:发版本', 'todo in Latin letters'],
  ['专注45分钟', 'focus:45', 'focus'],
  ['跳个舞', 'pose:dance', 'a pose'],
  ['跳个舞给我看看嘛', 'ai', 'poses match the whole text only'],
  ['看看今日运势', 'open:fortune', 'the fortune panel'],
  ['打开设置', 'open:settings', 'settings'],
  ['我下午3点有个会', 'ai', 'a clock time without a request'],
  ['提醒我喝水', 'ai', 'a reminder without a time'],
  ['今天好累啊', 'ai', 'plain talk'],
];

test('direct commands: each sentence a user types asks for its own action', () => {
  assert.ok(SENTENCES.length >= 40);
  for (const [text, expected, why] of SENTENCES) {
    const { app } = chatApp();
    const found = matchDirectCommand(app, text);
    if (expected === 'ai') {
      assert.equal(found, null, `${why}: «${text}» goes to the AI`);
    } else if (expected.startsWith('line:')) {
      assert.ok(found && found.line && !found.command, `${why}: «${text}» is answered with a line`);
      assert.ok(found.line.includes(expected.slice(5)), `${why}: «${text}» says «${found.line}»`);
    } else {
      assert.ok(found && found.command, `${why}: «${text}» is a command`);
      assert.equal(found.command.join(':'), expected, `${why}: «${text}»`);
    }
  }
});

test('a clock-time reminder names the time, fires then, and one too far ahead creates nothing', () => {
  const { app } = chatApp();
  assert.equal(
    tryExecuteDirectCommand(app, '下午3点20分提醒我开会'),
    '没问题，今天 15:20（320 分钟后）我准时提醒你「开会」！',
  );
  app.clock.advance(320 * MIN - 1);
  assert.equal(app.said.filter((s) => s.kind === 'reminder').length, 0);
  app.clock.advance(1);
  assert.deepEqual(
    app.said.filter((s) => s.kind === 'reminder').map((s) => s.values),
    [{ text: '开会' }],
    'fires at 15:20',
  );

  const far = chatApp().app;
  const line = tryExecuteDirectCommand(far, '明早8点10分提醒我交报告');
  assert.match(line, /8 小时以内/);
  far.clock.advance(24 * 60 * MIN);
  assert.equal(far.said.filter((s) => s.kind === 'reminder').length, 0, 'no reminder was set');
  assert.deepEqual(workEffects(far), []);

  // Late in the evening, tomorrow morning is near enough.
  for (const [text, expected] of [
    ['明早6点提醒我晨跑', 'remind_once:480|晨跑'],
    ['凌晨1点提醒我睡觉', 'remind_once:180|睡觉'],
    ['11点半提醒我关灯', 'remind_once:90|关灯'],
  ]) {
    const late = chatApp({ now: new Date(2026, 11, 14, 22, 0).getTime() }).app;
    assert.equal(matchDirectCommand(late, text).command.join(':'), expected, `at 22:00: «${text}»`);
  }

  const daily = chatApp().app;
  assert.match(tryExecuteDirectCommand(daily, '每天下午3点20分提醒我喝水'), /每天 15:20 我准时提醒你「喝水」/);
  assert.deepEqual(workEffects(daily), ['daily:15:20:喝水']);
});

test('texts over their bounds are refused with a line and add nothing', () => {
  const { app } = chatApp();
  assert.match(tryExecuteDirectCommand(app, `帮我加个待办：${'字'.repeat(201)}`), /超过 200 字/);
  assert.match(tryExecuteDirectCommand(app, `每天9点提醒我${'字'.repeat(101)}`), /超过 100 字/);
  assert.match(tryExecuteDirectCommand(app, `20分钟后提醒我${'字'.repeat(101)}`), /超过 100 字/);
  assert.deepEqual(workEffects(app), []);
  assert.match(
    tryExecuteDirectCommand(app, `帮我加个待办：${'字'.repeat(200)}`),
    /记到今日待办里了/,
    '200 is still fine',
  );
});
