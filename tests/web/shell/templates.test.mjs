import { test } from 'node:test';
import assert from 'node:assert/strict';
import { displayName, fillName, fillFirst, pick, shuffle } from '../../../web/shell/templates.js';
import { LineBag } from '../../../web/shell/LineBag.js';

// A seeded generator, so the shuffles are repeatable.
function seeded(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

test('names in templates', () => {
  const cases = [
    // [user name, isLiraeMama, maid dress, template, expected]
    ['小林', false, false, '你好 {name}，{name}！', '你好 小林，小林！'],
    ['', false, false, '{name}在吗', '朋友在吗'],
    ['小林', false, true, '{name}请喝茶', '小林主人请喝茶'],
    ['小林', false, true, '{name}主人请多指教', '小林主人请多指教'],
    ['老板主人', false, true, '{name}好', '老板主人好'],
    ['小明主人', false, true, '{name}主人好', '小明主人好'],
    ['小明主人', false, false, '{name}主人好', '小明主人好'],
    ['Lirae', true, false, '{name}好', 'Lirae 妈妈好'],
    ['Lirae', true, true, '{name}主人和{name}', 'Lirae主人和Lirae 妈妈'],
    ['$&$1', false, false, '{name}!', '$&$1!'],
  ];
  for (const [userName, isLiraeMama, maid, template, expected] of cases) {
    assert.equal(
      fillName(template, { userName, isLiraeMama }, maid),
      expected,
      `${userName}/${isLiraeMama}/${maid}: ${template}`,
    );
  }
  assert.equal(displayName({ userName: '小林', isLiraeMama: 1 }, false), '小林', 'only a true flag makes the creator');
  assert.equal(fillName(undefined, { userName: 'x' }, false), '', 'a missing template says nothing');
  for (const userName of [42, null, ['x'], { a: 1 }]) {
    assert.equal(
      fillName('{name}主人，{name}', { userName }, true),
      '朋友主人，朋友主人',
      `a name of another kind (${JSON.stringify(userName)}) is the default`,
    );
  }
});

test("only the template's own placeholders are filled, never text filled in", () => {
  const state = { userName: '小林' };
  const cases = [
    // [template, values, expected]
    ['吃掉了 {label}，{name}', { label: '「{name}.txt」' }, '吃掉了 「{name}.txt」，小林'],
    ['{label}', { label: '{name}主人 {label}' }, '{name}主人 {label}'],
    ['{name} {unknown}', null, '小林 {unknown}'],
    ['{best} 下', { best: 0 }, '0 下'],
  ];
  for (const [template, values, expected] of cases)
    assert.equal(fillName(template, state, false, values), expected, template);
  assert.equal(
    fillName('{name}好', { userName: '{name}' }, false),
    '{name}好',
    'a user name holding a placeholder stays as typed',
  );
});

test('other placeholders fill their first occurrence only, as text', () => {
  assert.equal(fillFirst('拉了 {cm} 厘米，{cm}', 'cm', 42), '拉了 42 厘米，{cm}');
  assert.equal(fillFirst('「{todo}」', 'todo', '$& 买菜'), '「$& 买菜」', 'replacement patterns are not interpreted');
});

test('pick takes a uniformly random element', () => {
  const list = ['a', 'b', 'c', 'd'];
  assert.equal(
    pick(list, () => 0),
    'a',
  );
  assert.equal(
    pick(list, () => 0.999999),
    'd',
  );
  assert.equal(
    pick(list, () => 0.5),
    'c',
  );
  assert.equal(
    pick([], () => 0),
    undefined,
  );
  assert.equal(pick(undefined), undefined);
});

test('shuffle is Fisher–Yates from the last index down', () => {
  // With random() always 0 every element i swaps with element 0, from the end.
  assert.deepEqual(
    shuffle([1, 2, 3, 4], () => 0),
    [2, 3, 4, 1],
  );
  const many = shuffle([...Array(50).keys()], seeded(7));
  assert.deepEqual(
    [...many].sort((a, b) => a - b),
    [...Array(50).keys()],
    'a permutation',
  );
});

test('the idle bag says every line once before any repeats', () => {
  const lines = Array.from({ length: 56 }, (_, i) => `line ${i}`);
  const bag = new LineBag(() => lines, seeded(42));
  const first = Array.from({ length: 56 }, () => bag.next());
  assert.equal(new Set(first).size, 56, 'the first 56 lines are all different');
  const second = Array.from({ length: 56 }, () => bag.next());
  assert.equal(new Set(second).size, 56, 'the refill is a full round again');
  assert.deepEqual(lines[0], 'line 0', 'the table itself is not shuffled');
});

test('the idle bag takes the table as it is at each refill and copes with none', () => {
  let table = ['a'];
  const bag = new LineBag(() => table, seeded(1));
  assert.equal(bag.next(), 'a');
  table = ['b'];
  assert.equal(bag.next(), 'b');
  table = undefined;
  assert.equal(bag.next(), undefined);
});
