// Bundles the page: three scripts from their entry modules, the style sheet from its imports,
// and the document as it stands. Usage: node web/build.mjs [--out DIR] [--watch]
import * as esbuild from 'esbuild';
import { copyFile, mkdir } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const outIndex = args.indexOf('--out');
const outDir = resolve(outIndex >= 0 ? args[outIndex + 1] : join(here, '..', 'web-dist'));

const scripts = {
  'tafu-dialogues': 'dialogues/index.js',
  'tafu-engine': 'engine/index.js',
  app: 'shell/main.js',
};

await mkdir(outDir, { recursive: true });
const common = { bundle: true, target: 'es2020', charset: 'utf8', legalComments: 'none', logLevel: 'warning' };
await Promise.all([
  ...Object.entries(scripts).map(([name, entry]) =>
    esbuild.build({ ...common, entryPoints: [join(here, entry)], format: 'iife', outfile: join(outDir, `${name}.js`) }),
  ),
  esbuild.build({ ...common, entryPoints: [join(here, 'page/style.css')], outfile: join(outDir, 'style.css') }),
  copyFile(join(here, 'page/index.html'), join(outDir, 'index.html')),
]);
