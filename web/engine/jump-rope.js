// The jump-rope game, engine side: its states, the countdown, the rope and the judging of each
// sweep. The app owns the score bar and the buttons and hears of every change through
// onJumpRopeUpdate(score, state). Installed on TafuPet.prototype.
import { random } from './random.js';

const HALF_PI = Math.PI / 2;
const DIGIT_SECONDS = 0.8;

function resetRound(jr, phase) {
  jr.countdown = 0;
  jr.phase = phase;
  jr.speed = 4.4;
  jr.score = 0;
  jr.jumpBuffer = 0;
  jr.passedThisCycle = false;
  jr.popups.length = 0;
}

export const jumpRopeMethods = {
  enterJumpRope() {
    const jr = this.jr;
    this.isPinned = false;
    this.clingSide = null;
    this.isAirborne = false;
    this.vx = 0;
    this.vy = 0;
    this.isWalking = false;
    this.walkTargetX = null;
    this.walkTargetY = null;
    this.mode = 'jumprope';
    const W = this.width;
    this.x = Math.min(Math.max(this.x, 170), W - 170);
    // The feet stand 72 px above the bottom, leaving room for the score bar.
    this.y = this.height - 72;
    jr.active = true;
    jr.state = 'ready';
    resetRound(jr, 0.45 * Math.PI);
    this.dizzyTimer = 0;
    // The game takes a press anywhere on the canvas: a fitted canvas covers the window from now on.
    if (this.fitCanvas && typeof this.applyBackingStore === 'function') this.applyBackingStore();
    this.emit('onJumpRopeUpdate', 0, 'ready');
  },

  startJumpRope() {
    const jr = this.jr;
    if (!jr.active) this.enterJumpRope();
    jr.state = 'countdown';
    resetRound(jr, -HALF_PI);
    jr.countdown = 2.4;
    jr.lastCountdownInt = 4;
    this.dizzyTimer = 0;
    this.emit('onJumpRopeUpdate', 0, 'countdown');
  },

  jumpInRope() {
    if (this.jr.active && this.jr.state === 'playing') this.jr.jumpBuffer = 0.05;
  },

  stopJumpRope() {
    const jr = this.jr;
    const score = jr.score;
    jr.active = false;
    jr.state = 'idle';
    jr.popups.length = 0;
    this.mode = 'walk';
    this.snapToEdge('bottom');
    this.emit('onJumpRopeUpdate', score, 'idle');
  },

  /** Step stage of the game: countdown, then rope, jumps and judging while playing. */
  updateJumpRope(dt) {
    const jr = this.jr;
    if (!jr.active) return;
    if (jr.state === 'countdown') {
      jr.countdown -= dt;
      const digit = Math.ceil(jr.countdown / DIGIT_SECONDS);
      if (digit < jr.lastCountdownInt && digit >= 1) {
        jr.lastCountdownInt = digit;
        this.sound.playPop(380 + (3 - digit) * 70);
      }
      if (jr.countdown <= 0) {
        jr.state = 'playing';
        jr.phase = -HALF_PI;
        this.sound.playPop(640);
        this.emit('onJumpRopeUpdate', 0, 'playing');
      }
      return;
    }
    if (jr.state !== 'playing') return;

    // A press made in the air is honoured if the feet land within the buffer. The feet are
    // looked at before the buffer runs down, so a landing in the step that used up the last of
    // the buffer still jumps.
    if (jr.jumpBuffer > 0) {
      if (this.jumpOffset >= -3) {
        this.jumpVel = -435;
        this.squash = 0.82;
        this.squashVel = 4.6;
        jr.jumpBuffer = 0;
        this.sound.playPop(490);
      } else {
        jr.jumpBuffer -= dt;
      }
    }

    const cosBefore = Math.cos(jr.phase);
    jr.phase += jr.speed * dt;
    const sin = Math.sin(jr.phase);
    const cos = Math.cos(jr.phase);
    if (sin < 0) jr.passedThisCycle = false;

    if (!jr.passedThisCycle && sin > 0.5 && cosBefore >= 0 && cos < 0) {
      jr.passedThisCycle = true;
      if (this.jumpOffset < -26) {
        jr.score += 1;
        jr.speed = Math.min(9.0, 4.9 + 0.16 * jr.score);
        this.sound.playJumpPass(jr.score);
        jr.popups.push({
          x: this.x - 12 + random() * 24,
          y: this.y - 145 * this.SCALE,
          text: jr.score % 5 === 0 ? `${jr.score}!` : '+1',
          life: 0.65,
          maxLife: 0.65,
        });
        this.emit('onJumpRopeUpdate', jr.score, 'playing');
      } else {
        jr.state = 'tripped';
        this.dizzyTimer = 2.0;
        this.jiggle(0.42, 1);
        this.sound.playBounce();
        this.emit('onJumpRopeUpdate', jr.score, 'tripped');
        return;
      }
    }

    const popups = jr.popups;
    for (let i = popups.length - 1; i >= 0; i--) {
      const p = popups[i];
      p.y -= 48 * dt;
      p.life -= dt;
      if (p.life <= 0) popups.splice(i, 1);
    }
  },
};
