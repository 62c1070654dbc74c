// Desktop notifications on the real host, with a recording notification service on a session bus of
// the test's own: what the host hands the service, the count per minute, a reminder that comes while
// the tray has hidden the pet (sent, then said once the pet shows), a click that shows the pet and
// opens what the notice is about, and a desktop without a service.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { startDesktop, startHost, startSessionBus, sleep, waitFor } from './harness.mjs';
import { startTrayWatcher } from './tray-watcher.mjs';
import { NO_SERVICE_NOTE } from '../../../web/shell/desktop-notify.js';

const script = join(dirname(fileURLToPath(import.meta.url)), 'notify-service.py');

async function startNotifyService(env) {
  const child = spawn('/usr/bin/python3', [script], {
    env: { ...process.env, ...env },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  const lines = [];
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  createInterface({ input: child.stdout }).on('line', (line) => lines.push(JSON.parse(line)));
  await waitFor(() => {
    if (child.exitCode !== null) throw new Error(`the notification service ended: ${stderr}`);
    return lines.some((l) => l.event === 'ready');
  }, 'the notification service to own its name');
  let nextId = 1;
  const ask = async (request) => {
    const id = nextId++;
    child.stdin.write(JSON.stringify({ id, ...request }) + '\n');
    const answer = await waitFor(() => lines.find((l) => l.id === id), `the service's answer to ${request.command}`);
    if (!answer.ok) throw new Error(answer.error);
    return answer.value;
  };
  return {
    notices: () => ask({ command: 'notices' }),
    click: (notice) => ask({ command: 'click', notice }),
    async stop() {
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r() : child.on('exit', r)));
    },
  };
}

describe('desktop notifications', () => {
  let bus, service, watcher, desktop, host, overlayId;
  before(async () => {
    bus = await startSessionBus();
    service = await startNotifyService(bus.env);
    watcher = await startTrayWatcher({ env: bus.env });
    desktop = await startDesktop({ width: 1280, height: 800 });
    host = await startHost(desktop, { env: bus.env });
    overlayId = await host.windowId();
    await watcher.oneItem(host);
    await host.evaluate(`
      const log = (window.__events = { visibility: [], clicks: [] });
      window.__TAFU_BRIDGE__.listen('tafu:visibility', (e) => log.visibility.push(e.payload));
      window.__TAFU_BRIDGE__.listen('tafu:notification-click', (e) => log.clicks.push(e.payload));
      window.__said = [];
      new MutationObserver(() => window.__said.push(document.getElementById('speech-text').textContent))
        .observe(document.getElementById('speech-text'), { childList: true, characterData: true, subtree: true });
      return null`);
  });
  after(async () => {
    await host?.stop();
    await desktop?.stop();
    await watcher?.stop();
    await service?.stop();
    await bus?.stop();
  });

  const mapState = async () => /Map State: (\w+)/.exec(await desktop.x('xwininfo', '-id', overlayId))[1];
  const events = () => host.evaluate('return window.__events');
  const hide = async () => {
    await watcher.click('隐藏 / 显示塔芙');
    await waitFor(async () => (await mapState()) === 'IsUnMapped', 'the pet to hide');
  };

  test('the host hands the service plain text with a click action', async () => {
    const sent = await host.invoke('send_notification', {
      title: '会议提醒',
      body: '还有 5 分钟要开会啦！「R&D <b>评审</b>」\u202e',
      about: 'meeting',
    });
    assert.deepEqual(sent, { ok: true, value: { shown: true, error: '' } });
    const [notice] = await waitFor(async () => {
      const all = await service.notices();
      return all.length > 0 && all;
    }, 'the notice to arrive');
    assert.equal(notice.summary, '会议提醒');
    assert.equal(notice.body, '还有 5 分钟要开会啦！「R＆D ＜b＞评审＜/b＞」', 'no markup, no direction controls');
    assert.deepEqual(notice.actions, ['default', ''], 'clicking it is its default action');
    assert.equal(notice.desktopEntry, 'com.harbornine.tafupet', 'named by the menu entry, for its icon and name');
  });

  test('a click shows the hidden pet and tells the page what the notice is about', async () => {
    await hide();
    await waitFor(async () => (await events()).visibility.length === 1, 'the page to hear the pet hide');
    assert.deepEqual((await events()).visibility, [{ visible: false }]);
    await service.click(1);
    await waitFor(async () => (await mapState()) === 'IsViewable', 'the pet to show');
    await waitFor(async () => (await events()).clicks.length === 1, 'the click to reach the page');
    const seen = await events();
    assert.deepEqual(seen.visibility, [{ visible: false }, { visible: true }]);
    assert.deepEqual(seen.clicks, ['meeting']);
    assert.equal(
      await host.evaluate(
        "return !document.getElementById('panel-assistant').classList.contains('hidden') && document.getElementById('feishu-cal-details').open",
      ),
      true,
      'the calendar card is open',
    );
  });

  test('a reminder while the pet is hidden goes to the desktop; its line comes when the pet shows', async () => {
    // A daily reminder for this very minute, with time left in it for the page's 15-second check.
    if (new Date().getSeconds() > 35) await sleep((61 - new Date().getSeconds()) * 1000);
    const now = new Date();
    const minute = `${String(now.getHours()).padStart(2, '0')}:${String(now.getMinutes()).padStart(2, '0')}`;
    const before = (await service.notices()).length;
    await hide();
    await host.evaluate(`
      document.getElementById('rem-time-input').value = '${minute}';
      document.getElementById('rem-text-input').value = '桌面通知测试';
      document.getElementById('btn-rem-add').click();
      window.__said.length = 0;
      return null`);
    const notices = await waitFor(
      async () => {
        const all = await service.notices();
        return all.length > before && all;
      },
      'the reminder on the desktop',
      30000,
    );
    const notice = notices.at(-1);
    assert.deepEqual([notice.summary, notice.body], ['塔芙提醒', `${minute} 了！桌面通知测试`]);
    const said = await host.evaluate('return window.__said');
    assert.equal(
      said.filter((t) => t.includes('桌面通知测试') && t.includes('了！')).length,
      0,
      'not said into the hidden bubble',
    );

    await service.click(notice.id);
    await waitFor(async () => (await mapState()) === 'IsViewable', 'the pet to show');
    await waitFor(
      async () => (await host.evaluate('return window.__said')).includes(`${minute} 了！桌面通知测试`),
      'the pet to say the reminder',
    );
    assert.equal(await host.evaluate("return document.getElementById('rem-details').open"), true, 'the reminders open');
  });

  test('past ten notices in a minute the host sends none, and an over-long one is refused', async () => {
    const refused = await host.invoke('send_notification', { title: 't', body: 'x'.repeat(401), about: 'reminder' });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /`body`.*longer than 400 characters/);
    const before = (await service.notices()).length;
    const answers = [];
    for (let i = 0; i < 11; i++)
      answers.push((await host.invoke('send_notification', { title: 't', body: `${i}`, about: 'reminder' })).value);
    // What the tests before sent within the minute counts too: at most ten in all, then none.
    const shown = answers.filter((a) => a.shown).length;
    assert.ok(shown >= 8 && shown < 11, `${shown} of a burst of eleven sent`);
    assert.deepEqual(answers.at(-1), { shown: false, error: 'too_many' }, 'the rest are not sent');
    await sleep(500);
    assert.equal((await service.notices()).length - before, shown, 'the service got exactly those sent');
  });

  test('without a notification service nothing fails: the answer and the settings say so', async () => {
    const bare = await startSessionBus();
    const alone = await startHost(desktop, { env: bare.env });
    try {
      const answer = await alone.invoke('send_notification', { title: 't', body: 'b', about: 'reminder' });
      assert.deepEqual(answer, { ok: true, value: { shown: false, error: 'no_service' } });
      await alone.evaluate(`
      const box = document.getElementById('chk-desktop-notify');
      box.checked = true;
      box.dispatchEvent(new Event('change'));
      return null`);
      await waitFor(
        async () =>
          (await alone.evaluate("return document.getElementById('desktop-notify-note').textContent")) ===
          NO_SERVICE_NOTE,
        'the settings note',
      );
    } finally {
      await alone.stop();
      await bare.stop();
    }
  });
});
