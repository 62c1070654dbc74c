// Opens the built page for shell tests in headless Chromium: the real document, style sheet, line
// tables and app.js, with the engine replaced by a recording stand-in (fake-engine.js) or the real
// engine, a fake bridge that records every command, stored state of the test's choosing, and
// Playwright's fake clock. The one pet is window.__pet in both cases.
import { copyFileSync, mkdtempSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildPage, serve, launchBrowser } from './harness.mjs';
import { getTodayStr } from '../../../web/assistant/dates.js';

const here = dirname(fileURLToPath(import.meta.url));
const CLOCK_START = new Date('2026-03-02T10:00:00').getTime();

let shellDir = null;
function shellPageDir() {
  if (!shellDir) {
    const built = buildPage();
    shellDir = mkdtempSync(join(tmpdir(), 'tafu-shell-page-'));
    for (const file of readdirSync(built)) copyFileSync(join(built, file), join(shellDir, file));
    copyFileSync(join(here, 'fake-engine.js'), join(shellDir, 'tafu-engine.js'));
  }
  return shellDir;
}

// Runs in the page before its scripts: a bridge object like the host's document-start script, that
// records commands in window.__bridgeCalls and lets the test emit events with window.__bridgeEmit.
function installFakeBridge({ secrets, holdSecretReads }) {
  const listeners = {};
  const calls = [];
  const stored = { ...secrets };
  const pendingReads = [];
  window.__bridgeCalls = calls;
  window.__storedSecrets = stored;
  window.__releaseSecretReads = () => pendingReads.splice(0).forEach((release) => release());
  window.__bridgeEmit = (event, payload) => (listeners[event] || []).forEach((h) => h({ event, payload }));
  window.__TAFU_BRIDGE__ = {
    invoke(command, args) {
      calls.push([command, args]);
      if (command === 'read_secret') {
        const answer = () => stored[args.name] ?? '';
        if (!holdSecretReads) return Promise.resolve(answer());
        return new Promise((resolve) => pendingReads.push(() => resolve(answer())));
      }
      if (command === 'write_secret') {
        if (args.value === '') delete stored[args.name];
        else stored[args.name] = args.value;
      }
      return Promise.resolve(null);
    },
    listen(event, handler) {
      (listeners[event] ||= []).push(handler);
      return () => {};
    },
  };
}

// Runs before the engine script: the shell gets a subclass of the real engine that keeps its
// instance as window.__pet.
function keepRealPet() {
  let Engine;
  Object.defineProperty(window, 'TafuPet', {
    configurable: true,
    get: () => Engine,
    set(Base) {
      Engine = class extends Base {
        constructor(...args) {
          super(...args);
          window.__pet = this;
        }
      };
    },
  });
}

function seedStorage(text) {
  if (!sessionStorage.getItem('__seeded')) {
    sessionStorage.setItem('__seeded', '1');
    if (text === null) localStorage.removeItem('tafu_pet_state_v3');
    else localStorage.setItem('tafu_pet_state_v3', text);
  }
}

/**
 * Opens the shell page.
 * @param {object} [o]
 * @param {string|object|null} [o.stored] the stored state text (an object is stringified; null: none)
 * @param {boolean} [o.bridge] install the fake bridge (default true); false is browser preview
 * @param {object} [o.secrets] secrets the fake host has stored
 * @param {boolean} [o.holdSecretReads] keep "read_secret" pending until window.__releaseSecretReads()
 * @param {{width:number,height:number}} [o.viewport]
 * @param {boolean} [o.realEngine] run the real engine instead of the recording stand-in
 * @param {number} [o.clockStart] the fake clock's start (default Monday 2 March 2026, 10:00 local)
 * @param {object} [o.settings] build settings for the page (`__TAFU_TEST_SETTINGS__`), e.g. loopback servers
 * @param {string[]} [o.browserArgs] extra Chromium switches
 * @param {boolean} [o.keepShell] keep the shell's context as window.__tafuShell
 */
export async function openShell({
  stored = { hasUnboxed: true },
  bridge = true,
  secrets = {},
  holdSecretReads = false,
  viewport = { width: 1280, height: 800 },
  realEngine = false,
  clockStart = CLOCK_START,
  settings = null,
  browserArgs = [],
  keepShell = false,
} = {}) {
  const server = await serve(realEngine ? buildPage() : shellPageDir());
  const browser = await launchBrowser(browserArgs);
  const context = await browser.newContext({ viewport });
  // The day has started already unless the test says otherwise: the morning greeting would open the
  // fortune panel 4.2 s in.
  const seeded =
    stored && typeof stored === 'object' && !('fortuneLastDate' in stored)
      ? { ...stored, fortuneLastDate: getTodayStr(new Date(clockStart)) }
      : stored;
  const text = seeded === null ? null : typeof seeded === 'string' ? seeded : JSON.stringify(seeded);
  await context.addInitScript(seedStorage, text);
  if (bridge) await context.addInitScript(installFakeBridge, { secrets, holdSecretReads });
  if (realEngine) await context.addInitScript(keepRealPet);
  if (settings) await context.addInitScript((s) => (window.__TAFU_TEST_SETTINGS__ = s), settings);
  if (keepShell) await context.addInitScript(() => (window.__TAFU_KEEP_SHELL__ = true));
  await context.clock.install({ time: clockStart });
  await context.clock.pauseAt(clockStart + 10);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(server.url);
  const pet = (expr) => page.evaluate(`(() => { const pet = window.__pet; return ${expr}; })()`);
  return {
    page,
    errors,
    pet,
    /** Advances the fake clock, firing timers and animation frames on the way. */
    run: (ms) => page.clock.runFor(ms),
    /**
     * Waits for what the browser delivers in its own rendering steps (resize events, resize
     * observers), which the fake clock does not drive: advances the fake clock a frame at a time and
     * lets real time pass between, until `check()` answers truthy or `timeoutMs` of real time is up.
     * Answers the last value of `check()`.
     */
    async settle(check, timeoutMs = 5000) {
      const end = Date.now() + timeoutMs;
      for (;;) {
        await page.clock.runFor(16);
        const value = await check();
        if (value || Date.now() > end) return value;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    },
    /** Commands the page sent to the fake host so far. */
    commands: () => page.evaluate(() => window.__bridgeCalls.map(([c, a]) => [c, a])),
    clearCommands: () => page.evaluate(() => window.__bridgeCalls.splice(0)),
    emit: (event, payload) => page.evaluate(([e, p]) => window.__bridgeEmit(e, p), [event, payload]),
    storedState: () => page.evaluate(() => localStorage.getItem('tafu_pet_state_v3')),
    bubble: () =>
      page.evaluate(() => {
        const b = document.getElementById('speech-bubble');
        return b.classList.contains('hidden') ? null : document.getElementById('speech-text').textContent;
      }),
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
