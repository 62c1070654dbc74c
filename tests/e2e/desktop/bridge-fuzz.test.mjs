// The real host against a hostile page script that posts straight to the bridge's message handler,
// past invoke: deep, wide, huge and malformed messages, text that is not UTF-16, values that are not
// text, random code units, and floods. The host must answer each with a text and stay responsive.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { startDesktop, startHost } from './harness.mjs';

// In the page: posts each message built by `build(i)` raw, `batch` at a time, and sorts every
// outcome. An answer must be an envelope whose error, when it has one, is a non-empty text; a
// refusal must carry a non-empty text too.
const postAll = (count, build, batch = 100) => `
  const build = ${build};
  const channel = window.webkit.messageHandlers.tafuBridge;
  const outcomes = [];
  const judge = (message) => channel.postMessage(message).then(
    (answer) => {
      let reply;
      try { reply = JSON.parse(answer); } catch { return { bad: 'answer is not JSON: ' + String(answer).slice(0, 80) }; }
      if (typeof reply.ok !== 'boolean') return { bad: 'answer has no ok: ' + answer.slice(0, 80) };
      if (!reply.ok && (typeof reply.error !== 'string' || !reply.error)) return { bad: 'error is not a text: ' + answer.slice(0, 80) };
      return reply.ok ? { ok: true } : { error: reply.error };
    },
    (e) => (e && typeof e.message === 'string' && e.message ? { refused: e.message } : { bad: 'refusal without a text' }));
  for (let i = 0; i < ${count}; i += ${batch}) {
    const round = [];
    for (let j = i; j < Math.min(i + ${batch}, ${count}); j++) round.push(judge(build(j)));
    outcomes.push(...(await Promise.all(round)));
  }
  return outcomes;`;

describe('raw messages to the bridge', () => {
  let desktop, host, server, base;
  before(async () => {
    server = createServer((req, res) => res.end('{"ok":true}'));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${server.address().port}`;
    desktop = await startDesktop();
    host = await startHost(desktop);
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
    server?.close();
  });

  test('hostile messages each get a text and the host lives', async () => {
    const tooDeep = 'bridge message nested too deeply: more than 64 levels';
    const tooMany = 'bridge message too large: more than 50000 values';
    const tooLong = 'bridge message too large: more than 16 MiB';
    const notUnicode =
      'invalid argument `value` for command read_secret: the text holds a lone surrogate or invalid UTF-8';
    const malformed = 'malformed bridge message';
    // [name, function (in the page) returning the message, the expected error or refusal; null: any text]
    const cases = [
      [
        '50,000 nested arrays in args',
        `'{"command":"set_window_perch","args":{"x":' + '['.repeat(50000) + ']'.repeat(50000) + '}}'`,
        tooDeep,
      ],
      [
        '50,000 nested objects in args',
        `'{"command":"set_window_perch","args":' + '{"a":'.repeat(50000) + '1' + '}'.repeat(50000) + '}'`,
        tooDeep,
      ],
      ['the message itself 50,000 deep', `'['.repeat(50000) + ']'.repeat(50000)`, tooDeep],
      ['deep and never closed', `'{"command":"quit_app","args":' + '['.repeat(200000)`, tooDeep],
      [
        '100,000 members',
        `JSON.stringify({ command: 'set_window_perch', args: Object.fromEntries(Array.from({ length: 100000 }, (_, i) => ['m' + i, i])) })`,
        tooMany,
      ],
      [
        '60,000 items',
        `JSON.stringify({ command: 'set_window_perch', args: { enabled: true, x: new Array(60000).fill(0) } })`,
        tooMany,
      ],
      ['20 MiB of text', `JSON.stringify({ command: 'quit_app', args: { x: 'k'.repeat(20 * 1024 * 1024) } })`, tooLong],
      ['18 MB of Chinese text', `JSON.stringify({ command: 'quit_app', args: { x: '塔'.repeat(6000000) } })`, tooLong],
      [
        'a lone high surrogate in a value',
        `'{"command":"read_secret","args":{"name":"aiApiKey","value":"' + '\\ud83d' + '"}}'`,
        notUnicode,
      ],
      [
        'a lone surrogate in the argument read',
        `'{"command":"read_secret","args":{"name":"ai' + '\\ud800' + '"}}'`,
        'invalid argument `name` for command read_secret: the text holds a lone surrogate or invalid UTF-8',
      ],
      ['a reversed pair', `'{"command":"read_secret","args":{"value":"' + '\\ude00\\ud83d' + '"}}'`, notUnicode],
      [
        'a lone surrogate in a member name',
        `'{"command":"set_ignore_mouse","args":{"' + '\\udc00' + '":1,"ignore":true}}'`,
        malformed,
      ],
      ['a lone surrogate in the command', `'{"command":"quit_app' + '\\ud800' + '"}'`, malformed],
      ['a lone surrogate outside any string', `'{"command":"quit_app"' + '\\ud800' + '}'`, malformed],
      ['only a lone surrogate', `'\\udfff'`, malformed],
      ['a raw NUL in a string', `'{"command":"read_secret","args":{"name":"aiApiKey\\u0000"}}'`, malformed],
      ['an escaped NUL in the command', `'{"command":"quit_app\\\\u0000"}'`, null],
      ['empty', `''`, malformed],
      ['a number', `42`, 'bridge refused'],
      ['an object', `({ command: 'quit_app' })`, 'bridge refused'],
      ['an array', `['quit_app']`, 'bridge refused'],
      ['null', `null`, 'bridge refused'],
      ['a boolean', `true`, 'bridge refused'],
    ];
    const outcomes = await host.evaluate(
      postAll(cases.length, `(i) => [${cases.map(([, build]) => `() => ${build}`).join(',\n')}][i]()`, 1),
      120000,
    );
    cases.forEach(([name, , expected], i) => {
      const got = outcomes[i];
      assert.ok(!got.bad && !got.ok, `${name}: refused with a text, got ${JSON.stringify(got)}`);
      if (expected) assert.equal(got.error ?? got.refused, expected, name);
    });
    assert.equal(host.child.exitCode, null, 'the host is still running');
    assert.deepEqual(await host.invoke('set_window_perch', { enabled: false }), { ok: true, value: null });
  });

  test('3,000 random raw messages each get a text and the host lives', async () => {
    const outcomes = await host.evaluate(
      postAll(
        3000,
        `(() => {
          let seed = 20261214;
          const rand = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 4294967296);
          const int = (n) => Math.floor(rand() * n);
          const pick = (list) => list[int(list.length)];
          // Random code units, lone surrogates and NULs included.
          const units = (n) => String.fromCharCode(...Array.from({ length: n }, () =>
            pick([int(0x80), int(0x10000), 0xd800 + int(0x800), 0, 0x22, 0x5c])));
          const seeds = [
            { command: 'set_window_perch', args: { enabled: false } },
            { command: 'set_ignore_mouse', args: { ignore: true } },
            { command: 'read_secret', args: { name: 'aiApiKey' } },
            { command: 'http_request', args: { url: 'http://127.0.0.1:9/', method: 'GET', headers: { a: 'b' }, body: null } },
            { command: 'no_such_command', args: {} },
          ];
          return (i) => {
            const valid = JSON.stringify(pick(seeds));
            switch (int(6)) {
              case 0: return units(int(200));
              case 1: { // a valid message with one code unit changed, added or taken away
                const at = int(valid.length);
                return valid.slice(0, at) + pick(['', units(1)]) + valid.slice(at + int(2));
              }
              case 2: return valid.slice(0, int(valid.length)); // cut short
              case 3: { // random text in a string argument, raw
                const text = units(int(40));
                return valid.replace(/"(aiApiKey|GET|b)"/, () => '"' + text + '"');
              }
              case 4: return valid + pick([' ', '}', ']', ',', units(3)]); // something after the envelope
              default: return pick([int(1e9), null, true, {}, [], [valid], { command: 'quit_app' }, i % 2 ? valid : units(8)]);
            }
          };
        })()`,
      ),
      120000,
    );
    const bad = outcomes.filter((o) => o.bad);
    assert.deepEqual(bad.slice(0, 5), [], `every outcome is an answer or a refusal with a text (${bad.length} bad)`);
    const refused = outcomes.filter((o) => o.error || o.refused).length;
    assert.ok(refused > 1500, `most random messages are refused: ${refused} of 3000`);
    assert.equal(host.child.exitCode, null, 'the host is still running');
    assert.deepEqual(await host.invoke('set_ignore_mouse', { ignore: true }), { ok: true, value: null });
  });

  test('a flood of 10,000 calls never holds the UI thread for long', async () => {
    // 8,000 no-op commands and 2,000 relay calls to a loopback server, all at once; the first flood
    // warms the host up. Receiving the burst costs the UI thread time in proportion to it, but the
    // answers go out in short turns behind input and redraws: the longest stall is a fraction of the
    // flood, where answering inside the handler held the thread for all of it. Measured against the
    // flood itself, so a slow or busy machine stretches both alike.
    const flood = `
      const bridge = window.__TAFU_BRIDGE__;
      const calls = Array.from({ length: 10000 }, (_, i) => (i % 5 === 0
        ? bridge.invoke('http_request', { url: '${base}/', method: 'GET', headers: {}, reqId: i })
        : bridge.invoke('set_window_perch', { enabled: false })).then(
          () => 'resolved',
          (e) => (typeof e === 'string' && e ? 'rejected' : 'bad')));
      const outcomes = await Promise.all(calls);
      return { relayed: outcomes.filter((o, i) => i % 5 === 0 && o === 'resolved').length, bad: outcomes.filter((o) => o === 'bad').length };`;
    await host.evaluate(flood, 120000);
    await host.stall('start');
    const started = performance.now();
    const result = await host.evaluate(flood, 120000);
    const took = performance.now() - started;
    const stall = await host.stall('read');
    assert.equal(result.bad, 0, 'every rejection is a text');
    assert.ok(result.relayed > 0, 'some relay calls went through');
    assert.ok(
      stall.wall < 0.8 * took,
      `the longest UI-thread stall is a fraction of the ${Math.round(took)} ms flood: ${JSON.stringify(stall)} ms`,
    );
  });
});
