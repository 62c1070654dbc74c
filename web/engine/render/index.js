// The pet's drawing, expressions and effects, installed on TafuPet.prototype. For now a plain
// silhouette and inert effects; the full renderer replaces this module.
export const rendererMethods = {
  render() {
    const ctx = this.ctx;
    if (!ctx) return;
    const ratio = window.devicePixelRatio || 1;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, this.width, this.height);
    const s = this.SCALE;
    ctx.fillStyle = '#E25A2B';
    ctx.fillRect(this.x - 28 * s, this.y - 72 * s + (this.jumpOffset || 0), 56 * s, 72 * s);
    ctx.beginPath();
    ctx.ellipse(this.x + this.headOffX * s, this.y - 72 * s + this.headOffY * s, 53 * s, 24 * s, 0, 0, Math.PI * 2);
    ctx.fill();
  },
  updateExpressions() {},
  setExpression() {},
  updateEffects() {},
  triggerInkSplash() {
    if (this.onInkSplash) this.onInkSplash();
  },
  spawnKeySpark() {},
  spawnPatHearts() {},
  spawnEatHearts() {},
  spawnMouthBubble() {},
  burstBirthdayConfetti() {},
  spawnMusicNote() {},
  spawnCandleSmoke() {},
};
