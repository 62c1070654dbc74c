// Shared set-up for page tests in real Chromium: builds the page once, serves it on loopback and
// opens it in headless Chromium through playwright-core.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
};

let built = null;
/** Bundles the page into a fresh folder (once per process) and returns it. */
export function buildPage() {
  if (!built) {
    built = mkdtempSync(join(tmpdir(), 'tafu-page-'));
    execFileSync(process.execPath, [join(root, 'web', 'build.mjs'), '--out', built], { stdio: 'inherit' });
  }
  return built;
}

/** Serves `dir` (the built page) and, under /src/, the repository's web sources for module-level tests. */
export async function serve(dir = buildPage()) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const base = path.startsWith('/src/') ? join(root, 'web') : dir;
    const rel = normalize(path.replace(/^\/src\//, '/')).replace(/^(\.\.[/\\])+/, '');
    const file = join(base, rel === '/' ? 'index.html' : rel);
    if (!file.startsWith(base) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

/** Launches headless Chromium; `extraArgs` adds switches (a fake microphone, for example). */
export async function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
      '--autoplay-policy=no-user-gesture-required',
      ...extraArgs,
    ],
  });
}

/**
 * Opens the built page (or `path` under it) in a fresh context with the given viewport.
 * `init` runs before any page script (for example to install a fake bridge or clock).
 */
export async function openPage({ path = '', viewport = { width: 1280, height: 800 }, init } = {}) {
  const server = await serve();
  const browser = await launchBrowser();
  const context = await browser.newContext({ viewport });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(server.url + path);
  return {
    page,
    browser,
    context,
    url: server.url,
    errors,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
