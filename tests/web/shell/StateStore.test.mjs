import { test } from 'node:test';
import assert from 'node:assert/strict';
import { StateStore, secretUnsavedLine, secretUnreadLine } from '../../../web/shell/StateStore.js';
import { STORAGE_KEY, RECORD_MAX_CHARS } from '../../../web/shell/state.js';

class MemoryStorage {
  constructor(initial = {}) {
    this.items = new Map(Object.entries(initial));
    this.failWrites = false;
  }
  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    if (this.failWrites) throw new Error('QuotaExceededError');
    this.items.set(key, String(value));
  }
}

// A host whose secret reads stay pending until released, recording every write.
function slowHost(stored) {
  const writes = [];
  const pending = [];
  return {
    writes,
    release: () => pending.splice(0).forEach((r) => r()),
    bridge: {
      readSecret: (name) => new Promise((resolve) => pending.push(() => resolve(stored[name] ?? ''))),
      writeSecret: (name, value) => {
        writes.push([name, value]);
        stored[name] = value;
      },
    },
  };
}

test('a save before the secrets were read neither writes nor deletes them', async () => {
  const host = slowHost({ aiApiKey: 'sk-stored', feishuCaldavPass: 'pw-stored' });
  const store = new StateStore(new MemoryStorage(), () => host.bridge);
  const ready = store.loadSecrets();
  store.state.hasUnboxed = true;
  store.save();
  assert.deepEqual(host.writes, [], 'a save during the read must not turn a stored secret into ""');
  host.release();
  await ready;
  assert.equal(store.state.aiApiKey, 'sk-stored');
  assert.equal(store.state.feishuCaldavPass, 'pw-stored');
  store.save();
  assert.deepEqual(host.writes, [], 'unchanged secrets are not written again');
});

test('a secret set while its read was pending is kept and written once the read finishes', async () => {
  const host = slowHost({ aiApiKey: 'sk-old' });
  const store = new StateStore(new MemoryStorage(), () => host.bridge);
  const ready = store.loadSecrets();
  store.state.aiApiKey = 'sk-typed-during-start';
  store.save();
  assert.deepEqual(host.writes, []);
  host.release();
  await ready;
  assert.equal(store.state.aiApiKey, 'sk-typed-during-start');
  assert.deepEqual(host.writes, [['aiApiKey', 'sk-typed-during-start']]);
});

test('changed secrets are written on save, clearing one deletes it, and neither reaches local storage', async () => {
  const host = slowHost({});
  const storage = new MemoryStorage();
  const store = new StateStore(storage, () => host.bridge);
  const ready = store.loadSecrets();
  host.release();
  await ready;
  store.state.aiApiKey = 'sk-new';
  store.state.feishuCaldavPass = 'pw-new';
  store.save();
  store.state.aiApiKey = '';
  store.save();
  assert.deepEqual(host.writes, [
    ['feishuCaldavPass', 'pw-new'],
    ['aiApiKey', 'sk-new'],
    ['aiApiKey', ''],
  ]);
  const text = storage.getItem('tafu_pet_state_v3');
  assert.ok(!text.includes('sk-new') && !text.includes('pw-new'), 'no secret in the stored text');
});

test('a failing read counts as nothing stored, does not write, and is said once unless no keyring exists', async () => {
  const noService = 'The name is not activatable';
  const cases = [
    { name: 'no answer in time', fail: { aiApiKey: 'the secret store did not answer in time' }, told: [['aiApiKey']] },
    {
      name: 'both refused',
      fail: { aiApiKey: 'keyring locked', feishuCaldavPass: 'refused: too many calls are waiting' },
      told: [['feishuCaldavPass', 'aiApiKey']],
    },
    { name: 'no Secret Service at all', fail: { aiApiKey: noService, feishuCaldavPass: noService }, told: [] },
    { name: 'both read', fail: {}, told: [] },
  ];
  for (const c of cases) {
    const writes = [];
    const bridge = {
      readSecret: (name) => (c.fail[name] ? Promise.reject(new Error(c.fail[name])) : Promise.resolve('')),
      writeSecret: (...a) => writes.push(a),
    };
    const told = [];
    const store = new StateStore(new MemoryStorage(), () => bridge, { onSecretUnread: (names) => told.push(names) });
    await store.loadSecrets();
    store.save();
    assert.equal(store.state.aiApiKey, '', c.name);
    assert.deepEqual(writes, [], `${c.name}: a key the keyring may still hold is neither deleted nor replaced`);
    assert.deepEqual(told, c.told, c.name);
  }
  assert.match(
    secretUnreadLine(['feishuCaldavPass', 'aiApiKey']),
    /没能读出保存的飞书日历的专属密码和AI 密钥.*存过的不会丢/,
  );
});

test('without a host the secrets live in memory only', async () => {
  const storage = new MemoryStorage();
  const store = new StateStore(storage, () => null);
  await store.loadSecrets();
  store.state.aiApiKey = 'sk-preview';
  store.save();
  assert.equal(store.state.aiApiKey, 'sk-preview');
  assert.ok(!storage.getItem('tafu_pet_state_v3').includes('sk-preview'));
});

test('loads the stored record, and a failing write keeps the values in memory', () => {
  const storage = new MemoryStorage({ tafu_pet_state_v3: '{"userName":"小林","eatenCount":3}' });
  const store = new StateStore(storage);
  assert.equal(store.state.userName, '小林');
  storage.failWrites = true;
  store.state.eatenCount = 4;
  assert.doesNotThrow(() => store.save());
  assert.equal(store.state.eatenCount, 4);
  const broken = new StateStore({
    getItem: () => {
      throw new Error('SecurityError');
    },
    setItem() {},
  });
  assert.equal(broken.state.hasUnboxed, false, 'unreadable storage gives a first launch');
});

test("the saved accessories are the engine's live map", () => {
  const storage = new MemoryStorage({ tafu_pet_state_v3: '{"accessories":{"oldHat":true}}' });
  const store = new StateStore(storage);
  store.liveAccessories = { oldHat: true, scarf: false };
  store.liveAccessories.scarf = true;
  store.save();
  assert.deepEqual(JSON.parse(storage.getItem('tafu_pet_state_v3')).accessories, { oldHat: true, scarf: true });
});

test('the record stays within its bound: one huge to-do cannot wedge every later save', () => {
  const storage = new MemoryStorage();
  const told = [];
  const store = new StateStore(storage, () => null, { onTrimmed: () => told.push('trimmed') });
  store.state.todos = [{ id: 1, text: 'x'.repeat(3 * 1024 * 1024), done: false }];
  store.save();
  const saved = storage.getItem(STORAGE_KEY);
  assert.ok(saved.length <= RECORD_MAX_CHARS, `saved ${saved.length} characters`);
  assert.equal(JSON.parse(saved).todos[0].text.length, 200, 'the to-do is cut to its bound, not lost');
  assert.deepEqual(told, ['trimmed']);
  store.state.userName = '小林';
  store.save();
  assert.equal(JSON.parse(storage.getItem(STORAGE_KEY)).userName, '小林', 'the next change is saved');
  assert.deepEqual(told, ['trimmed'], 'said only when something was taken');

  // Many full-size entries: the oldest finished to-dos go first, then the oldest ones.
  const many = new StateStore(new MemoryStorage(), () => null);
  const todo = (id, done) => ({ id, text: '字'.repeat(200), done });
  many.state.todos = Array.from({ length: 8000 }, (_, i) => todo(8000 - i, i % 2 === 1));
  many.save();
  const kept = JSON.parse(many.storage.getItem(STORAGE_KEY)).todos;
  assert.ok(JSON.stringify(kept).length <= RECORD_MAX_CHARS);
  assert.equal(kept[0].id, 8000, 'the newest stays');
  assert.ok(kept.filter((t) => !t.done).length === 4000, 'every unfinished one stays while finished ones can go');
  assert.deepEqual(many.state.todos, kept, 'what shows is what is saved');
});

test('a save that fails for another reason is told once, and again after a save worked', () => {
  const storage = new MemoryStorage();
  const told = [];
  const store = new StateStore(storage, () => null, { onSaveFailed: () => told.push('failed') });
  storage.failWrites = true;
  store.save();
  store.save();
  assert.deepEqual(told, ['failed']);
  storage.failWrites = false;
  store.save();
  storage.failWrites = true;
  store.save();
  assert.deepEqual(told, ['failed', 'failed']);
});

test('a secret the host cannot store is kept for this run and said so, once per value', async () => {
  const cases = [
    { name: 'no Secret Service', answer: 'The name org.freedesktop.secrets was not provided', told: ['aiApiKey'] },
    { name: 'stored', answer: '', told: [] },
    { name: 'an old host without an answer', answer: undefined, told: [] },
  ];
  for (const c of cases) {
    const writes = [];
    const bridge = {
      readSecret: async () => '',
      writeSecret: async (...a) => (writes.push(a), c.answer),
    };
    const told = [];
    const store = new StateStore(new MemoryStorage(), () => bridge, { onSecretUnsaved: (name) => told.push(name) });
    await store.loadSecrets();
    store.state.aiApiKey = 'sk-new';
    store.save();
    store.save();
    for (let i = 0; i < 5; i++) await Promise.resolve();
    assert.deepEqual(writes, [['aiApiKey', 'sk-new']], `${c.name}: written once`);
    assert.deepEqual(told, c.told, c.name);
    assert.equal(store.state.aiApiKey, 'sk-new', `${c.name}: the key still works this run`);
  }
  assert.match(secretUnsavedLine('aiApiKey'), /钥匙环.*AI 密钥.*存不下来/);
  assert.match(secretUnsavedLine('feishuCaldavPass'), /飞书日历的专属密码/);
  assert.match(
    secretUnsavedLine('aiApiKey', 'The name org.freedesktop.secrets was not provided by any .service files'),
    /系统里没有能保存密钥的钥匙环/,
  );
  assert.match(
    secretUnsavedLine('aiApiKey', 'the secret store did not answer in time'),
    /钥匙环没有应答.*AI 密钥这次能用，但没存进去/,
    'a keyring that is there but did not take the key is not called missing',
  );
});
