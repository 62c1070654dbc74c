// Module constants: a regular-expression literal in the function body is a new object per call,
// and the renderer applies this rule on every frame.
const WEBKIT = /AppleWebKit/i;
const CHROMIUM = /Chrome|Chromium|Edg/i;

/**
 * Device pixels per CSS pixel for the canvas backing store: the device ratio up to 2; on WebKit
 * engines other than Chromium's, at most 1.35 and near 2.2 megapixels, which they fill slowly.
 */
export function backingStoreRatio(devicePixelRatio, userAgent, width, height) {
  const r = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const ua = String(userAgent || '');
  if (WEBKIT.test(ua) && !CHROMIUM.test(ua)) {
    return Math.min(r, 1.35, Math.sqrt(2200000 / Math.max(1, width * height)));
  }
  return Math.min(r, 2);
}
