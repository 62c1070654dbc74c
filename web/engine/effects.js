// Effect particles, the model side: spawning and ageing (render/effects-draw.js draws them). Each
// kind lives in its own list on the pet and is walked backwards so that records can be removed
// during the walk. The walks allocate nothing: each kind has its own loop (one shared ageing helper
// would see every record shape and fall back to generic property access, which boxes every number
// it reads), and removal shifts the list in place. Installed on TafuPet.prototype.
import { random, uniform } from './random.js';
import { clamp, headWorldPos, list, removeAt, scaleOf, standingHeadPoint } from './model.js';

const MAX_MOUTH_BUBBLES = 14;
export const INK_BLOT_LIFE = 6.2;
const CONFETTI_COLORS = ['#FF6B6B', '#FBBF24', '#34D399', '#60A5FA', '#A78BFA', '#F472B6'];

const point = { x: 0, y: 0 };

function makeInkBlot(ox, oy, i, W, H) {
  const big = i < 3;
  const dir = (2 * Math.PI * i) / 8 + uniform(-0.375, 0.375);
  const dist = big ? uniform(35, 160) : uniform(105, 335);
  const tx = clamp(ox + Math.cos(dir) * dist, 76, Math.max(76, W - 76));
  const ty = clamp(oy + Math.sin(dir) * dist * 0.8, 76, Math.max(76, H - 90));
  const r = big ? uniform(40, 64) : uniform(18, 34);
  const lobes = [];
  for (let k = 0; k < 16; k++) {
    const a = (2 * Math.PI * k) / 16 + uniform(-0.07, 0.07);
    const lr = r * (k % 2 === 0 ? uniform(1.28, 1.86) : uniform(0.58, 0.88));
    lobes.push(Math.cos(a) * lr, Math.sin(a) * lr);
  }
  const spray = [];
  for (let k = big ? 18 : 8; k > 0; k--) {
    const a = uniform(0, 2 * Math.PI);
    const d = r * uniform(1.15, 3.05);
    const streak = random() < 0.45;
    spray.push({
      x: Math.cos(a) * d,
      y: Math.sin(a) * d,
      rx: streak ? uniform(5.5, 15) : uniform(2.2, 7.4),
      ry: streak ? uniform(1.4, 3.6) : uniform(1.8, 5.6),
      angle: a,
    });
  }
  const drips = [];
  for (let k = big ? 3 : 1; k > 0; k--) {
    drips.push({
      dx: uniform(-0.55 * r, 0.55 * r),
      w: uniform(3.0, 6.4),
      speed: uniform(14, 38),
      max: big ? uniform(65, 140) : uniform(32, 80),
      len: 0,
    });
  }
  return { ox, oy, tx, ty, r, big, age: 0, life: INK_BLOT_LIFE, lobes, spray, drips, paint: null };
}

function addHearts(pet, count, spreadX, spreadY, vxMax, vyBase, life, maxLife, sizeMin, sizeMax, sizeScale) {
  const s = scaleOf(pet);
  const hearts = list(pet, 'patHearts');
  headWorldPos(pet, point);
  for (let i = 0; i < count; i++) {
    hearts.push({
      x: point.x + uniform(-spreadX * s, spreadX * s),
      y: point.y - 24 * s - uniform(0, spreadY),
      vx: uniform(-vxMax, vxMax),
      vy: -vyBase - uniform(0, 24),
      life: typeof life === 'function' ? life() : life,
      maxLife,
      size: uniform(sizeMin, sizeMax) * sizeScale,
    });
  }
}

export const effectMethods = {
  /** Rough handling: eight ink blots shoot out of the mouth, and the pet gets angry. */
  triggerInkSplash() {
    const s = scaleOf(this);
    headWorldPos(this, point);
    const ox = point.x;
    const oy = point.y + 10 * s;
    const W = this.width || 0;
    const H = this.height || 0;
    const blots = list(this, 'inkBlots');
    for (let i = 0; i < 8; i++) blots.push(makeInkBlot(ox, oy, i, W, H));
    this.setExpression('angryInk', 3.0);
    this.headAngleVel = (this.headAngleVel || 0) + 8.5 * (random() < 0.5 ? -1 : 1);
    if (typeof this.jiggle === 'function') this.jiggle(0.45, 1);
    if (this.sound && typeof this.sound.playBounce === 'function') this.sound.playBounce();
    this.emit('onInkSplash');
  },

  /** One spark off the keyboard of the standing typing pose. */
  spawnKeySpark() {
    const s = scaleOf(this);
    list(this, 'keySparks').push({
      x: this.x + 18 * s * (this.facing || 1) + uniform(-14 * s, 14 * s),
      y: this.y - 46 * s + (this.hoverFloat || 0) - uniform(0, 10 * s),
      vx: uniform(-30, 30),
      vy: -42 - uniform(0, 48),
      life: 0.4,
      r: uniform(2.2, 4.4),
    });
  },

  /** Four small hearts for a completed head pat. */
  spawnPatHearts() {
    addHearts(this, 4, 28, 14, 10, 32, () => uniform(1.1, 1.5), 1.5, 5, 8, 1);
  },

  /** Six bigger hearts for eaten files. */
  spawnEatHearts() {
    addHearts(this, 6, 29, 18, 13, 36, 1.15, 1.15, 8, 13, scaleOf(this));
  },

  /** One bubble beside the cheek; the oldest goes when there are already fourteen. */
  spawnMouthBubble(big = false) {
    const s = scaleOf(this);
    const bubbles = list(this, 'mouthBubbles');
    standingHeadPoint(this, point);
    const d = random() < 0.5 ? -1 : 1;
    while (bubbles.length >= MAX_MOUTH_BUBBLES) bubbles.shift();
    bubbles.push({
      x: point.x + d * uniform(48, 60) * s,
      y: point.y + uniform(6, 14) * s,
      vx: d * uniform(16, 28) * s,
      vy: -uniform(24, 44) * s,
      r: big ? 3.8 * s : uniform(2.3, 4.1) * s,
      grow: (big ? 1.3 : 0.9) * s,
      seed: uniform(0, 2 * Math.PI),
      life: uniform(0.85, 1.25),
      maxLife: 1.25,
    });
  },

  /** 28 confetti pieces from above the head. */
  burstBirthdayConfetti() {
    const s = scaleOf(this);
    const confetti = list(this, 'confetti');
    for (let i = 0; i < 28; i++) {
      const dir = uniform(-Math.PI, 0);
      const speed = uniform(55, 165);
      confetti.push({
        x: this.x + (this.headOffX || 0) * s + uniform(-13 * s, 13 * s),
        y: this.y - 72 * s + (this.headOffY ?? -66) * s - 28 * s,
        vx: Math.cos(dir) * speed,
        vy: Math.sin(dir) * speed - 35,
        w: uniform(4.5, 8) * s,
        h: uniform(3, 5.5) * s,
        color: CONFETTI_COLORS[i % CONFETTI_COLORS.length],
        rot: uniform(0, 2 * Math.PI),
        spin: uniform(-4, 4),
        seed: uniform(0, 6),
        life: uniform(2.2, 3.6),
        maxLife: 3.4,
      });
    }
  },

  /** One rising note symbol. */
  spawnMusicNote() {
    const s = scaleOf(this);
    standingHeadPoint(this, point);
    list(this, 'birthdayNotes').push({
      x: point.x + uniform(-31 * s, 31 * s),
      y: point.y - 12 * s,
      vx: uniform(-10, 10),
      vy: -uniform(28, 46) * s,
      seed: uniform(0, 6),
      symbol: random() < 0.5 ? '♪' : '♫',
      life: 1.4,
    });
  },

  /** Eight smoke puffs where the candle was. */
  spawnCandleSmoke() {
    const s = scaleOf(this);
    const smoke = list(this, 'candleSmoke');
    for (let i = 0; i < 8; i++) {
      smoke.push({
        x: this.x + 0.35 * (this.headOffX || 0) * s + uniform(-3 * s, 3 * s),
        y: this.y - 100 * s - 3 * s * i,
        vx: uniform(-7, 7),
        vy: -uniform(18, 34) * s,
        r: uniform(3, 5.5) * s,
        seed: uniform(0, 6),
        life: uniform(1.1, 1.7),
        maxLife: 1.7,
      });
    }
  },

  /** Pat and eat hearts rise and fade (step stage 5). */
  updatePatHearts(dt) {
    const hearts = list(this, 'patHearts');
    for (let i = hearts.length - 1; i >= 0; i--) {
      const h = hearts[i];
      h.x += h.vx * dt;
      h.y += h.vy * dt;
      h.life -= dt;
      if (h.life <= 0) removeAt(hearts, i);
    }
  },

  /** Bubbles, confetti, music notes and candle smoke drift (step stage 8). */
  updateParticles(dt) {
    const t = this.time; // the step keeps it a number; `|| 0` would box it in V8's mid tier
    const bubbles = list(this, 'mouthBubbles');
    for (let i = bubbles.length - 1; i >= 0; i--) {
      const b = bubbles[i];
      b.x += (b.vx + 14 * Math.sin(4.5 * t + b.seed)) * dt;
      b.y += b.vy * dt;
      b.r += b.grow * dt;
      b.life -= dt;
      if (b.life <= 0) removeAt(bubbles, i);
    }
    const confetti = list(this, 'confetti');
    for (let i = confetti.length - 1; i >= 0; i--) {
      const c = confetti[i];
      c.x += (c.vx + 18 * Math.sin(3.5 * t + c.seed)) * dt;
      c.y += c.vy * dt;
      c.vy += 45 * dt;
      c.rot += c.spin * dt;
      c.life -= dt;
      if (c.life <= 0) removeAt(confetti, i);
    }
    const notes = list(this, 'birthdayNotes');
    for (let i = notes.length - 1; i >= 0; i--) {
      const n = notes[i];
      n.x += (n.vx + 10 * Math.sin(4 * t + n.seed)) * dt;
      n.y += n.vy * dt;
      n.life -= dt;
      if (n.life <= 0) removeAt(notes, i);
    }
    const smoke = list(this, 'candleSmoke');
    for (let i = smoke.length - 1; i >= 0; i--) {
      const p = smoke[i];
      p.x += (p.vx + 9 * Math.sin(3 * t + p.seed)) * dt;
      p.y += p.vy * dt;
      p.r += 5 * dt;
      p.life -= dt;
      if (p.life <= 0) removeAt(smoke, i);
    }
  },

  /** Ink blots age and drip; key sparks fall (step stage 23). */
  updateInkAndSparks(dt) {
    const blots = list(this, 'inkBlots');
    for (let i = blots.length - 1; i >= 0; i--) {
      const b = blots[i];
      b.age += dt;
      b.life -= dt;
      if (b.life <= 0) {
        removeAt(blots, i);
        continue;
      }
      if (b.age >= 0.16) {
        const drips = b.drips;
        for (let k = 0; k < drips.length; k++) {
          const d = drips[k];
          d.len = Math.min(d.max, d.len + d.speed * dt);
        }
      }
    }
    const sparks = list(this, 'keySparks');
    for (let i = sparks.length - 1; i >= 0; i--) {
      const k = sparks[i];
      k.x += k.vx * dt;
      k.y += k.vy * dt;
      k.vy += 110 * dt;
      k.life -= dt;
      if (k.life <= 0) removeAt(sparks, i);
    }
  },
};
