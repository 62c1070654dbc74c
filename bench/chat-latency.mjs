// Chat latency: from pressing send to the reply shown in the panel, the AI service on loopback
// answering at once. Prints the page's own share (the server's handling time taken off), median of
// 50 messages after 5 warm-ups, in browser preview (Chromium) and in the real host (through the relay).
//   node bench/chat-latency.mjs            (browser preview; add --host inside
//   tests/e2e/desktop/run-session.sh, after a build, for the real host as well)
import { performance } from 'node:perf_hooks';
import { openPage } from '../tests/e2e/page/harness.mjs';
import { startDesktop, startHost, sleep, waitFor } from '../tests/e2e/desktop/harness.mjs';
import { startScriptedServer, chatCompletion } from '../tests/support/scripted-server.mjs';
import { getTodayStr } from '../web/assistant/dates.js';

const N = 50;
const WARM = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const STORED = JSON.stringify({
  hasUnboxed: true,
  fortuneLastDate: getTodayStr(),
  patrolMode: 'stay',
  autoChat: false,
  userName: '小林',
});

// The server's own time per request, by the text it answered.
const serverMs = new Map();
const server = await startScriptedServer([
  {
    method: 'POST',
    path: /\/chat\/completions/,
    body: (req) => {
      const t0 = performance.now();
      const text = `回${req.json.messages.at(-1).content}`;
      const body = chatCompletion(text);
      serverMs.set(text, performance.now() - t0);
      return { body };
    },
  },
  { path: /./, body: { ok: true } },
]);
const settings = { ZHIPU_API_BASE: server.base, WEATHER_SERVICE_BASE: server.base, BUILTIN_ZHIPU_KEY: 'test-key' };

// Runs in the page: sends `text`, resolves the milliseconds to the reply's text in the panel and to
// the frame after it.
const MEASURE = `async (text) => {
  const list = document.getElementById('chat-messages');
  const field = document.getElementById('chat-input');
  field.value = text;
  let t0 = 0;
  const shown = new Promise((resolve) => {
    const obs = new MutationObserver(() => {
      const last = list.lastElementChild;
      if (last && last.classList.contains('tafu') && !last.classList.contains('thinking')) {
        obs.disconnect();
        const dom = performance.now() - t0;
        requestAnimationFrame(() => resolve([dom, performance.now() - t0]));
      }
    });
    obs.observe(list, { childList: true, subtree: true, attributes: true, characterData: true });
  });
  t0 = performance.now();
  document.getElementById('btn-chat-send').click();
  return shown;
}`;
const OPEN = "document.getElementById('btn-dock-chat').click();";

async function measure(sendOne) {
  const dom = [];
  const frame = [];
  for (let i = 0; i < WARM + N; i++) {
    const text = `第${i}句`;
    const [d, f] = await sendOne(text);
    if (i < WARM) continue;
    const server = serverMs.get(`回${text}`) ?? 0;
    dom.push(d - server);
    frame.push(f - server);
  }
  return { dom: median(dom), frame: median(frame) };
}

function print(where, { dom, frame }) {
  console.log(
    `${where}: send → reply in the panel ${dom.toFixed(1)} ms, → next frame ${frame.toFixed(1)} ms (median of ${N}, server time excluded)`,
  );
}

try {
  const s = await openPage({
    init: `window.__TAFU_TEST_SETTINGS__ = ${JSON.stringify(settings)};
      localStorage.setItem('tafu_pet_state_v3', ${JSON.stringify(STORED)});`,
  });
  try {
    await s.page.waitForTimeout(1500);
    await s.page.evaluate(OPEN);
    print('browser preview', await measure((text) => s.page.evaluate(`(${MEASURE})(${JSON.stringify(text)})`)));
  } finally {
    await s.close();
  }

  if (process.argv.includes('--host')) {
    const desktop = await startDesktop();
    const host = await startHost(desktop);
    try {
      await host.addStartScript(`window.__TAFU_TEST_SETTINGS__ = ${JSON.stringify(settings)};`);
      await host.evaluate(`localStorage.setItem('tafu_pet_state_v3', ${JSON.stringify(STORED)}); location.reload();`);
      await sleep(500);
      await waitFor(
        () =>
          host.evaluate("return document.readyState === 'complete' && !!document.getElementById('chat-input')", 2000),
        'the page to load again',
        30000,
      );
      await sleep(1500);
      await host.evaluate(OPEN);
      print('real host', await measure((text) => host.evaluate(`return (${MEASURE})(${JSON.stringify(text)})`)));
    } finally {
      await host.stop();
      await desktop.stop();
    }
  }
} finally {
  await server.close();
}
