import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chatApp, workEffects } from './chat-fakes.mjs';
import { tryExecuteDirectCommand } from '../../../web/assistant/chat-direct.js';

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
