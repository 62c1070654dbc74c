import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkAddress, ADDRESS_RULE_LINE } from '../../../web/assistant/address-rule.js';

test('the address rule: https anywhere, plain http to this machine only, nothing read two ways', () => {
  const cases = [
    // [typed, normalised address or null when refused, why]
    [
      'http://127.0.0.1\\@evil.example/v1/chat/completions',
      null,
      'a URL parser reads the backslash as a slash; libcurl as user info',
    ],
    ['https://api.example.com\\v1', null, 'a backslash anywhere'],
    ['http://user@127.0.0.1/v1', null, 'user info'],
    ['http://@127.0.0.1/v1', null, 'empty user info, which the parser drops'],
    ['http:@127.0.0.1/v1', null, 'user info without slashes'],
    ['https://user:secret@api.example.com/v1', null, 'user and password'],
    ['https://api.example.com/v1 /chat', null, 'a space inside'],
    ['https://api.example.com/v\t1', null, 'a tab, which the parser would drop'],
    ['https://api.example.com/v\n1', null, 'a line break inside'],
    ['https://api.example.com/\u0000', null, 'a control character'],
    ['https://api.example.com/\u3000v1', null, 'ideographic space'],
    ['http://api.example.com/v1', null, 'plain http off this machine'],
    ['http://127.0.0.1.example.com/v1', null, 'a name that only starts like loopback'],
    ['http://localhost.example.com/v1', null, 'a name that only starts like localhost'],
    ['ftp://127.0.0.1/v1', null, 'another scheme'],
    ['not a url', null, 'no address'],
    ['', null, 'empty'],
    [
      ' https://api.example.com/v1/chat/completions ',
      'https://api.example.com/v1/chat/completions',
      'the field trimmed',
    ],
    ['HTTPS://API.Example.com', 'https://api.example.com/', 'normalised'],
    ['https://api.example.com/v1/@x', 'https://api.example.com/v1/@x', 'an @ in the path is no user info'],
    ['https://例子.测试/v1', 'https://xn--fsqu00a.xn--0zwm56d/v1', 'a Chinese host name goes in its ASCII form'],
    ['http://127.0.0.1:11434/v1/chat/completions', 'http://127.0.0.1:11434/v1/chat/completions', 'loopback'],
    ['http://127.8.9.10/v1', 'http://127.8.9.10/v1', 'all of 127/8'],
    ['http://localhost:1234/v1', 'http://localhost:1234/v1', 'localhost'],
    ['http://[::1]:8080/v1', 'http://[::1]:8080/v1', 'IPv6 loopback'],
  ];
  for (const [typed, href, why] of cases) {
    assert.deepEqual(checkAddress(typed), href === null ? { ok: false } : { ok: true, href }, why);
  }
  assert.match(ADDRESS_RULE_LINE, /https:\/\//);
});
