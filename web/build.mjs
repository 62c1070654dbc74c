// Bundles the page: three scripts from their entry modules, the style sheet from its imports,
// and the document as it stands.
// Usage: node web/build.mjs [--out DIR] [--licenses DIR] [--setting NAME=VALUE ...]
// The build settings (outside addresses, the built-in key, the version) come from
// build-settings.json and package.json; a --setting replaces one of them (a list as JSON).
import * as esbuild from 'esbuild';
import { copyFile, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const outIndex = args.indexOf('--out');
const outDir = resolve(outIndex >= 0 ? args[outIndex + 1] : join(here, '..', 'web-dist'));
// --licenses DIR: where the list of bundled npm packages and their licence texts go.
const licensesIndex = args.indexOf('--licenses');
const licensesDir = licensesIndex >= 0 ? resolve(args[licensesIndex + 1]) : null;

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
  metafile: true,
};
const built = await Promise.all([
  ...Object.entries(scripts).map(([name, entry]) =>
    esbuild.build({ ...common, entryPoints: [join(here, entry)], format: 'iife', outfile: join(outDir, `${name}.js`) }),
  ),
  esbuild.build({ ...common, entryPoints: [join(here, 'page/style.css')], outfile: join(outDir, 'style.css') }),
  copyFile(join(here, 'page/index.html'), join(outDir, 'index.html')),
]);
if (licensesDir)
  await writeBundledPackages(
    built.filter((result) => result && result.metafile),
    licensesDir,
  );

/**
 * The npm packages whose code reaches the bundle (legalComments drops their notices from it), in
 * `dir`: bundled-packages.json names each with its version and licence, and licenses/ holds their
 * licence files, which the per-user install ships.
 */
async function writeBundledPackages(results, dir) {
  const names = new Set();
  for (const { metafile } of results) {
    for (const input of Object.keys(metafile.inputs)) {
      const found = /(?:^|\/)node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input);
      if (found) names.add(found[1]);
    }
  }
  const licenses = join(dir, 'licenses');
  await rm(licenses, { recursive: true, force: true });
  await mkdir(licenses, { recursive: true });
  const packages = [];
  for (const name of [...names].sort()) {
    const folder = join(here, '..', 'node_modules', name);
    const manifest = JSON.parse(await readFile(join(folder, 'package.json'), 'utf8'));
    const files = (await readdir(folder)).filter((f) => /^(licen[cs]e|copying)(\.|$)/i.test(f));
    if (files.length === 0) throw new Error(`the bundled package ${name} has no licence file`);
    for (const file of files) await copyFile(join(folder, file), join(licenses, `${name.replace('/', '+')}.${file}`));
    packages.push({ name, version: manifest.version, license: manifest.license });
  }
  await writeFile(join(dir, 'bundled-packages.json'), JSON.stringify(packages, null, 2) + '\n');
}
