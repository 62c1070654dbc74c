/** a + (b − a) × t */
export function lerp(a, b, t) {
  return a + (b - a) * t;
}
