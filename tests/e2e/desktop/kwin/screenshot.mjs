// Screenshots of the KWin session (kwin-screenshot.py, through KWin's ScreenShot2 service), as PNG and
// as pixels (ImageMagick decodes the PNG).
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** A PNG of the area {x, y, width, height} of the desktop, in logical pixels. */
export async function screenshotPng({ x, y, width, height }) {
  const args = [x, y, width, height].map((v) => String(Math.round(v)));
  const { stdout } = await run(process.env.TAFU_KWIN_SCREENSHOT, args, {
    encoding: 'buffer',
    maxBuffer: 64 * 1024 * 1024,
    timeout: 20000,
  });
  return stdout;
}

/** The area's pixels: {png, at(x, y) -> [r, g, b]} with (x, y) in the area's own coordinates. */
export async function screenshot(area) {
  const png = await screenshotPng(area);
  const rgb = await new Promise((resolve, reject) => {
    const convert = spawn('convert', ['png:-', '-depth', '8', 'rgb:-'], { stdio: ['pipe', 'pipe', 'inherit'] });
    const chunks = [];
    convert.stdout.on('data', (d) => chunks.push(d));
    convert.on('exit', (code) => (code === 0 ? resolve(Buffer.concat(chunks)) : reject(new Error('convert failed'))));
    convert.stdin.end(png);
  });
  const width = Math.round(area.width);
  if (rgb.length !== width * Math.round(area.height) * 3) throw new Error(`the screenshot is not ${width} wide`);
  return {
    png,
    at(x, y) {
      const i = (Math.round(y) * width + Math.round(x)) * 3;
      return [rgb[i], rgb[i + 1], rgb[i + 2]];
    },
  };
}
