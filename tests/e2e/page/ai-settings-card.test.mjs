// The card "生日、城市与灵感设置" in the settings panel, and the page's policy for connections, in
// Chromium. TAFU_SCREENSHOTS=dir writes a picture of the card.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openShell } from './shell-harness.mjs';
import { buildPage } from './harness.mjs';
import { startScriptedServer } from '../../support/scripted-server.mjs';

const stored = async (s) => JSON.parse(await s.storedState());

/** What the card shows: lit chip, which rows are shown, the hint and the key field. */
const cardView = (s) =>
  s.page.evaluate(() => {
    const shown = (id) => !document.getElementById(id).closest('.hidden');
    const key = document.getElementById('ai-key-input');
    return {
      lit: [...document.querySelectorAll('#ai-provider-chips .chip.active')].map((c) => c.dataset.provider),
      keyRow: shown('ai-key-row'),
      custom: shown('ai-custom-fields'),
      clear: shown('btn-ai-key-clear'),
      key: key.value,
      placeholder: key.placeholder,
      hint: document.getElementById('ai-provider-hint').textContent,
    };
  });

test('the card: filled from the record, chips switch what it shows, the key is saved, kept and cleared', async () => {
  const s = await openShell({
    stored: {
      hasUnboxed: true,
      birthMonth: '3',
      birthDay: '9',
      city: '杭州',
      aiProvider: 'zhipu',
      aiKeyProvider: 'zhipu',
    },
    secrets: { aiApiKey: 'zp-secret' },
  });
  try {
    await s.run(7000);
    await s.page.evaluate(() => document.getElementById('btn-settings').click());
    await s.page.click('#profile-details > summary');
    await s.page.click('#ai-advanced > summary');
    const values = await s.page.evaluate(() =>
      ['birth-month-input', 'birth-day-input', 'city-input'].map((id) => document.getElementById(id).value),
    );
    assert.deepEqual(values, ['3', '9', '杭州']);
    assert.deepEqual(await cardView(s), {
      lit: ['zhipu'],
      keyRow: true,
      custom: false,
      clear: true,
      key: '',
      placeholder: '已保存',
      hint: '智谱开放平台（https://open.bigmodel.cn）注册即可领免费 API Key，glm-4-flash 官方永久免费、国内直连极快。',
    });

    const chipCases = [
      ['free', { keyRow: false, custom: false, hint: /^默认即可直接和塔芙对话/ }],
      ['custom', { keyRow: true, custom: true, clear: false, placeholder: '粘贴 API Key', hint: /OpenAI 兼容/ }],
      ['siliconflow', { keyRow: true, custom: false, clear: false, placeholder: '粘贴 API Key', hint: /^硅基流动（/ }],
      ['deepseek', { keyRow: true, custom: false, hint: /deepseek-chat/ }],
    ];
    for (const [chip, expected] of chipCases) {
      await s.page.click(`#ai-provider-chips [data-provider="${chip}"]`);
      const view = await cardView(s);
      assert.deepEqual(view.lit, [chip], chip);
      for (const [name, value] of Object.entries(expected)) {
        if (value instanceof RegExp) assert.match(view[name], value, `${chip}: ${name}`);
        else assert.equal(view[name], value, `${chip}: ${name}`);
      }
    }
    assert.equal((await stored(s)).aiProvider, 'zhipu', 'chips alone store nothing');

    // deepseek is selected: a new key is stored for it, in protected storage only.
    await s.page.fill('#ai-key-input', ' ds-secret ');
    await s.page.fill('#city-input', '北京');
    await s.clearCommands();
    await s.page.click('#btn-profile-save');
    const after = await stored(s);
    assert.deepEqual(
      [after.aiProvider, after.aiKeyProvider, after.city],
      ['deepseek', 'deepseek', '北京'],
      'provider, the key owner and the city saved',
    );
    assert.ok(!(await s.storedState()).includes('ds-secret'), 'the key is not in local storage');
    assert.deepEqual(
      (await s.commands()).filter(([c]) => c === 'write_secret'),
      [['write_secret', { name: 'aiApiKey', value: 'ds-secret' }]],
    );
    assert.equal(await s.bubble(), '塔芙记住啦！');
    assert.deepEqual(
      await s.page.evaluate(() => [
        document.getElementById('btn-profile-save').textContent,
        document.getElementById('btn-profile-save').disabled,
      ]),
      ['已保存', true],
    );
    assert.deepEqual(
      { ...(await cardView(s)), hint: '' },
      { lit: ['deepseek'], keyRow: true, custom: false, clear: true, key: '', placeholder: '已保存', hint: '' },
      'the field is empty again and says a key is stored',
    );
    if (process.env.TAFU_SCREENSHOTS)
      await s.page
        .locator('#panel-settings')
        .screenshot({ path: `${process.env.TAFU_SCREENSHOTS}/ai-settings-card.png` });
    await s.run(1500);
    assert.equal(await s.page.textContent('#btn-profile-save'), '保存');

    // Saving again with the field empty keeps the key; "清除" deletes it.
    await s.clearCommands();
    await s.page.click('#btn-profile-save');
    assert.deepEqual(
      (await s.commands()).filter(([c]) => c === 'write_secret'),
      [],
      'an empty field keeps the key',
    );
    await s.page.click('#btn-ai-key-clear');
    assert.deepEqual(
      (await s.commands()).filter(([c]) => c === 'write_secret'),
      [['write_secret', { name: 'aiApiKey', value: '' }]],
    );
    assert.equal((await stored(s)).aiKeyProvider, '');
    const cleared = await cardView(s);
    assert.deepEqual([cleared.placeholder, cleared.clear], ['粘贴 API Key', false]);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('the page may connect to servers on this machine (a local model server), in browser preview', async () => {
  const server = await startScriptedServer([{ path: '/ping', body: 'pong' }]);
  const s = await openShell({ bridge: false });
  try {
    const port = new URL(server.base).port;
    const answers = await s.page.evaluate(async (p) => {
      const get = (url) =>
        fetch(url).then(
          (r) => r.text(),
          (e) => `refused: ${e.message}`,
        );
      return [await get(`http://127.0.0.1:${p}/ping`), await get(`http://localhost:${p}/ping`)];
    }, port);
    assert.deepEqual(answers, ['pong', 'pong']);
  } finally {
    await s.close();
    await server.close();
  }
});

test('the page built with the default settings carries no chat key', () => {
  const app = readFileSync(join(buildPage(), 'app.js'), 'utf8');
  for (const [, value] of app.matchAll(/BUILTIN_ZHIPU_KEY["']?\s*:\s*("[^"]*"|'[^']*')/g))
    assert.equal(value.length, 2, value);
});
