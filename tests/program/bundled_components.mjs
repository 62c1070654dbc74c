// Every npm package whose code reaches the page bundle (the build lists them from esbuild's
// metafile) is named in packaging/copyright with the licence its package declares, and its licence
// text is among those the per-user install ships; the copyright file names no npm package that is
// not bundled. Usage: node bundled_components.mjs SOURCE_DIR BUILD_DIR
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const [sourceDir, buildDir] = process.argv.slice(2);
const bundled = JSON.parse(readFileSync(join(buildDir, 'page-licenses', 'bundled-packages.json'), 'utf8'));
const licences = readdirSync(join(buildDir, 'page-licenses', 'licenses'));
const copyright = readFileSync(join(sourceDir, 'packaging', 'copyright'), 'utf8');

// The Files paragraphs: their patterns and licence.
const paragraphs = copyright
  .split(/\n\s*\n/)
  .map((text) => ({
    files: /^Files:(.*)$/m.exec(text)?.[1].trim().split(/\s+/) ?? [],
    license: /^License:(.*)$/m.exec(text)?.[1].trim() ?? '',
  }))
  .filter((p) => p.files.length > 0);
const named = new Map();
for (const p of paragraphs)
  for (const pattern of p.files) {
    const m = /^node_modules\/((?:@[^/]+\/)?[^/]+)\/\*$/.exec(pattern);
    if (m) named.set(m[1], p.license);
  }

const faults = [];
if (bundled.length === 0) faults.push('the build names no bundled package: is the metafile read?');
for (const { name, version, license } of bundled) {
  if (!named.has(name)) {
    faults.push(`${name} ${version} (${license}) reaches the bundle but has no "Files: node_modules/${name}/*"`);
    continue;
  }
  // "ISC and Expat" names ISC; the package's own SPDX expression must appear whole.
  if (
    !named
      .get(name)
      .split(/\s+(?:and|or)\s+/)
      .includes(license)
  )
    faults.push(`${name} declares ${license}, the copyright file says ${named.get(name)}`);
  if (
    !named
      .get(name)
      .split(/\s+(?:and|or)\s+/)
      .every((l) => new RegExp(`^License: ${l}$`, 'm').test(copyright))
  )
    faults.push(`the copyright file has no stand-alone licence paragraph for ${named.get(name)}`);
  if (!licences.some((f) => f.startsWith(name.replace('/', '+') + '.')))
    faults.push(`${name}'s licence text is not among those shipped: ${licences}`);
  if (!copyright.includes(`${name} ${version}`)) faults.push(`the copyright file does not name ${name} ${version}`);
}
for (const name of named.keys())
  if (!bundled.some((b) => b.name === name)) faults.push(`the copyright file names ${name}, which is not bundled`);

if (faults.length) {
  console.error('bundled components:\n  ' + faults.join('\n  '));
  process.exit(1);
}
console.log(`bundled components: ok (${bundled.map((b) => `${b.name} ${b.license}`).join(', ')})`);
