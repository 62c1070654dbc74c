// Screenshots of the Wayland session's outputs (grim), read as plain RGB: where the pet is drawn.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** The picture of output `name` (or of every output): {width, height, pixel(x, y) => [r, g, b]}. */
export async function screenshot(name) {
  const { stdout } = await run('grim', ['-t', 'ppm', ...(name ? ['-o', name] : []), '-'], {
    encoding: 'buffer',
    maxBuffer: 64 << 20,
  });
  // A binary PPM: "P6", width, height and the largest value, each followed by one blank.
  const [, width, height] = stdout.subarray(0, 32).toString('latin1').split(/\s+/).map(Number);
  let start = 0;
  for (let fields = 0; fields < 4; start++) if (/\s/.test(String.fromCharCode(stdout[start]))) fields++;
  return {
    width,
    height,
    pixel(x, y) {
      const at = start + 3 * (y * width + x);
      return [stdout[at], stdout[at + 1], stdout[at + 2]];
    },
  };
}

// The pet's orange skin; nothing else on these desktops comes near it.
const isPetSkin = ([r, g, b]) => r > 190 && g > 60 && g < 120 && b < 80;

/** How many pixels of the pet's skin lie in rows `top` to `bottom` (exclusive) of `shot`. */
export function petPixels(shot, top = 0, bottom = shot.height) {
  let count = 0;
  for (let y = top; y < bottom; y++) for (let x = 0; x < shot.width; x++) if (isPetSkin(shot.pixel(x, y))) count++;
  return count;
}
