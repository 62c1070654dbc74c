// A CalDAV server of the user's own on the real host: radicale on loopback, asked at its root (found
// through /.well-known/caldav) and under a path behind a small reverse proxy that sets X-Script-Name;
// a wrong password, a web server that is not CalDAV and an address the rule refuses keep nothing; a
// switch of servers keeps no agenda of the old one. TAFU_SCREENSHOTS=dir writes pictures of the card.
process.env.TZ = 'Asia/Shanghai';

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { request, createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createConnection } from 'node:net';
import { startDesktop, startHost, waitFor, STAGE_RECT_SCRIPT } from './harness.mjs';

let desktop, radicale, root, radicalePort;
const servers = [];

const two = (n) => String(n).padStart(2, '0');
const stamp = (d) =>
  `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}T${two(d.getHours())}${two(d.getMinutes())}00`;

function writeEvent(user, calendar, uid, title, start) {
  const dir = join(root, 'collections', 'collection-root', user, calendar);
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, '.Radicale.props'), JSON.stringify({ tag: 'VCALENDAR', 'D:displayname': calendar }));
  writeFileSync(
    join(dir, uid + '.ics'),
    `BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tafu tests//EN\r\nBEGIN:VEVENT\r\nUID:${uid}\r\nDTSTAMP:20250101T000000Z\r\n` +
      `DTSTART:${stamp(start)}\r\nDURATION:PT30M\r\nSUMMARY:${title}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n`,
  );
}

// An HTTP server on a free loopback port; answers its port.
function listen(handler) {
  const server = createServer(handler);
  servers.push(server);
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

// A reverse proxy in front of radicale that records the paths asked for; under `prefix` it strips it
// and tells radicale where it is mounted, as a web server in front of it does.
function proxy(prefix, seen) {
  return listen((req, res) => {
    seen.push(`${req.method} ${req.url}`);
    if (!req.url.startsWith(prefix + '/')) return res.writeHead(404).end();
    const headers = { ...req.headers };
    if (prefix) headers['x-script-name'] = prefix;
    const forward = request(
      { host: '127.0.0.1', port: radicalePort, method: req.method, path: req.url.slice(prefix.length), headers },
      (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      },
    );
    forward.on('error', () => res.writeHead(502).end());
    req.pipe(forward);
  });
}

const freePort = () => listen(() => {}).then((port) => (servers.pop().close(), port));
const accepts = () =>
  new Promise((resolve) => {
    const s = createConnection({ host: '127.0.0.1', port: radicalePort }, () => (s.destroy(), resolve(true)));
    s.on('error', () => resolve(false));
  });

before(async () => {
  root = mkdtempSync(join(tmpdir(), 'tafu-own-caldav-'));
  const soon = new Date(Date.now() + 26 * 3600000);
  writeEvent('alice', 'work', 'root-weekly', '根目录周会', soon);
  writeEvent('bob', 'team', 'path-review', '路径评审', soon);
  radicalePort = await freePort();
  writeFileSync(join(root, 'users'), 'alice:s3cret\nbob:b0b-pass\n');
  writeFileSync(
    join(root, 'config'),
    `[server]\nhosts = 127.0.0.1:${radicalePort}\n[auth]\ntype = htpasswd\nhtpasswd_filename = ${join(root, 'users')}\n` +
      `htpasswd_encryption = plain\ndelay = 0\n[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = ${join(root, 'collections')}\n` +
      '[web]\ntype = none\n[logging]\nlevel = error\n',
  );
  radicale = spawn('radicale', ['--config', join(root, 'config')], { stdio: 'ignore' });
  await waitFor(accepts, 'radicale to listen');
  desktop = await startDesktop({ width: 1280, height: 800 });
});
after(async () => {
  radicale?.kill('SIGTERM');
  for (const s of servers) s.close();
  await desktop?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

test('binding a CalDAV server of the user own: what is kept, what is not, and a switch of servers', async () => {
  const rootSeen = [];
  const pathSeen = [];
  const atRoot = `http://127.0.0.1:${await proxy('', rootSeen)}/`;
  const underPath = `http://127.0.0.1:${await proxy('/radicale', pathSeen)}/radicale/`;
  const website = `http://127.0.0.1:${await listen((req, res) => res.writeHead(200, { 'content-type': 'text/html' }).end('<html>你好</html>'))}/`;

  const data = mkdtempSync(join(root, 'data-'));
  const host = await startHost(desktop, { env: { XDG_DATA_HOME: data, TZ: 'Asia/Shanghai' } });
  try {
    // The keyring is shared with the other tests of this session: start from nothing stored.
    await host.invoke('write_secret', { name: 'feishuCaldavPass', value: '' });
    const value = (expr) => host.evaluate(`return ${expr}`);
    const status = () => value("document.getElementById('feishu-status-form').textContent");
    const agenda = () =>
      value("[...document.querySelectorAll('#feishu-agenda .agenda-title')].map((t) => t.textContent)");
    const stored = async () => {
      const record = JSON.parse((await value("localStorage.getItem('tafu_pet_state_v3')")) || '{}');
      const secret = await host.invoke('read_secret', { name: 'feishuCaldavPass' });
      return [record.feishuCaldavUser || '', secret.value, record.caldavServer || ''];
    };
    const bind = async (server, user, pass) => {
      await host.evaluate(`
        document.getElementById('btn-feishu-rebind').click();
        document.getElementById('feishu-server-input').value = ${JSON.stringify(server)};
        document.getElementById('feishu-user-input').value = ${JSON.stringify(user)};
        document.getElementById('feishu-pass-input').value = ${JSON.stringify(pass)};
        document.getElementById('btn-feishu-sync').click(); return null`);
      await waitFor(async () => !/^正在同步/.test(await status()), 'the sync to end', 30000);
      return status();
    };

    // The host holds the address to the rule itself, whatever the page sends.
    const refused = await host.invoke('sync_feishu_caldav', {
      user: 'a',
      pass: 'b',
      server: 'http://dav.example.com/',
    });
    assert.equal(refused.value.found, false);
    assert.match(refused.value.error, /^服务器地址需以 https:\/\/ 开头/);

    assert.equal(await bind(atRoot, 'alice', 'wrong'), '同步失败：用户名或专属密码不正确');
    assert.deepEqual(await stored(), ['', '', ''], 'a refused password keeps nothing');
    assert.equal(await bind(website, 'alice', 's3cret'), '同步失败：这个地址不是 CalDAV 日历服务器');
    assert.deepEqual(await stored(), ['', '', ''], 'a web site is no calendar: nothing kept');

    rootSeen.length = 0;
    assert.match(await bind(atRoot, 'alice', 's3cret'), /^未来 3 日共 1 条日程/);
    assert.equal(rootSeen[0], 'PROPFIND /.well-known/caldav', 'a host alone is asked at the well-known address');
    assert.deepEqual(await agenda(), ['根目录周会']);
    assert.deepEqual(await stored(), ['alice', 's3cret', atRoot]);
    assert.equal(await value("document.getElementById('feishu-cal-title').textContent"), '日历');

    const shots = process.env.TAFU_SCREENSHOTS;
    const shoot = async (name) => {
      if (!shots) return;
      const [x, y, w, h] = await host.evaluate(`${STAGE_RECT_SCRIPT}
        const r = stageRect(document.getElementById('panel-assistant'));
        return [r.left, r.top, r.width, r.height].map(Math.round);`);
      const png = await desktop.x('import', '-window', 'root', '-crop', `${w}x${h}+${x}+${y}`, 'png:-');
      writeFileSync(join(shots, name), png);
    };
    if (shots) {
      await host.evaluate(`window.__TAFU_BRIDGE__.deliver('tafu:tray-action', 'open-assistant');
        document.getElementById('feishu-cal-details').open = true;
        for (const d of document.querySelectorAll('#panel-assistant details:not(#feishu-cal-details)')) d.open = false;
        document.getElementById('feishu-cal-details').scrollIntoView({ block: 'start' }); return null`);
      await new Promise((r) => setTimeout(r, 800));
      await shoot('calendar-own-server-agenda.png');
    }

    // Another server under a path, for another account: only its agenda shows.
    assert.match(await bind(underPath, 'bob', 'b0b-pass'), /^未来 3 日共 1 条日程/);
    assert.ok(
      pathSeen.every((line) => line.includes(' /radicale/')),
      `all below the path: ${pathSeen}`,
    );
    assert.deepEqual(await agenda(), ['路径评审'], "nothing of the old server's agenda");
    assert.deepEqual(await stored(), ['bob', 'b0b-pass', underPath]);
    if (shots) {
      await host.evaluate("document.getElementById('btn-feishu-rebind').click(); return null");
      await new Promise((r) => setTimeout(r, 500));
      await shoot('calendar-own-server-form.png');
    }

    // Back to the first server with a password it refuses: the path server's password and agenda are gone.
    assert.equal(await bind(atRoot, 'alice', 'wrong'), '同步失败：用户名或专属密码不正确');
    assert.deepEqual(await stored(), ['bob', '', underPath], "the old server's password is not kept");
    assert.deepEqual(await agenda(), [], 'and neither is its agenda');
  } finally {
    await host.stop();
  }
});
