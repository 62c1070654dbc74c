// Bundles the page: three scripts from their entry modules, the style sheet from its imports,
// and the document as it stands. Usage: node web/build.mjs [--out DIR] [--setting NAME=VALUE ...]
// The build settings (outside addresses, the built-in key, the version) come from
// build-settings.json and package.json; a --setting replaces one of them (a list as JSON).
import * as esbuild from 'esbuild';
import { copyFile, mkdir, readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const outIndex = args.indexOf('--out');
const outDir = resolve(outIndex >= 0 ? args[outIndex + 1] : join(here, '..', 'web-dist'));

const settings = JSON.parse(await readFile(join(here, 'build-settings.json'), 'utf8'));
settings.TAFU_VERSION = JSON.parse(await readFile(join(here, '..', 'package.json'), 'utf8')).version;
args.forEach((arg, i) => {
  if (arg !== '--setting') return;
  const pair = args[i + 1] || '';
  const name = pair.slice(0, pair.indexOf('='));
  if (!(name in settings)) throw new Error(`unknown build setting: ${pair}`);
  const value = pair.slice(name.length + 1);
  settings[name] = Array.isArray(settings[name]) ? JSON.parse(value) : value;
});

const scripts = {
  'tafu-dialogues': 'dialogues/index.js',
  'tafu-engine': 'engine/index.js',
  app: 'shell/main.js',
};

await mkdir(outDir, { recursive: true });
const common = {
  bundle: true,
  target: 'es2020',
  charset: 'utf8',
  legalComments: 'none',
  logLevel: 'warning',
  define: { __TAFU_BUILD_SETTINGS__: JSON.stringify(settings) },
};
await Promise.all([
  ...Object.entries(scripts).map(([name, entry]) =>
    esbuild.build({ ...common, entryPoints: [join(here, entry)], format: 'iife', outfile: join(outDir, `${name}.js`) }),
  ),
  esbuild.build({ ...common, entryPoints: [join(here, 'page/style.css')], outfile: join(outDir, 'style.css') }),
  copyFile(join(here, 'page/index.html'), join(outDir, 'index.html')),
]);
