// One simulation step, update(dt), in its fixed order: later stages see what earlier ones did in
// the same step. Installed on TafuPet.prototype.
import { random } from './random.js';
import { minuteOfDay } from './clock.js';
import { POSE_POOL_FREE, POSE_POOL_PINNED, REST_NECK } from './constants.js';

const TWO_PI = Math.PI * 2;
const LEG_PHASE_WRAP = 200 * Math.PI;
const GRAVITY = 1480;
const HOP_GRAVITY = 1300;
const HOP_GRAVITY_ROPE = 1420;
const WALK_SPEED = 72;
const LUNCH_START = 12 * 60 + 30;
const LUNCH_END = 13 * 60 + 30;
/** The longest step: a late frame is stepped as this, so the springs stay stable. */
const MAX_STEP = 0.05;

// The step allocates nothing in its steady state, so its arithmetic is written out in place: a
// number handed to or returned from a helper the optimizer did not inline is boxed on the heap.
// Math.hypot is such a call too, hence the square roots. "Eases towards v at rate k" is field += (v − field) × min(1, dt × k), that is
// lerp(field, v, min(1, dt × k)); "counts down" is field = max(0, field − dt).

export const simulationMethods = {
  update(dt) {
    // A step that is not a positive finite time would poison every field with NaN or run time backwards.
    if (!(dt > 0 && dt < Infinity)) return;
    if (dt > MAX_STEP) dt = MAX_STEP;
    const s = this.SCALE;
    // 1. Clock.
    const t = (this.time += dt);
    const grounded = !this.isDragging && !this.isAirborne;

    // 2. Dizziness ends with a head shake and a fresh walk target soon after.
    if (this.dizzyTimer > 0) {
      this.dizzyTimer = this.dizzyTimer > dt ? this.dizzyTimer - dt : 0;
      if (this.dizzyTimer === 0) {
        this.headAngleVel += 12;
        this.walkTargetX = null;
        this.walkTimer = 0.8;
      }
    }

    // 3. Expression override.
    if (this.expressionTimer > 0) {
      this.expressionTimer -= dt;
      if (this.expressionTimer <= 0) this.expressionOverride = null;
    }

    // 4. Pose auto-return (frozen during the jump-rope game).
    if (this.poseAutoReturnTimer > 0 && !this.jr.active) {
      this.poseAutoReturnTimer -= dt;
      if (this.poseAutoReturnTimer <= 0 && this.mode !== 'walk') {
        this.mode = 'walk';
        this.typingTimer = 0;
        this.typingIntensity = 0;
      }
    }

    // 5. Head-pat bookkeeping and pat hearts.
    this.patAccum = this.patAccum > 65 * dt ? this.patAccum - 65 * dt : 0;
    this.happyPatTimer = this.happyPatTimer > dt ? this.happyPatTimer - dt : 0;
    this.updatePatHearts(dt);

    // 6. Breathing.
    const breathTarget = this.breathActive ? this.breathTargetScale : 1.0;
    this.breathScale += (breathTarget - this.breathScale) * Math.min(1, dt * 3.2);

    // 7. Cross-eye watch.
    this.updateCrossEye(dt);
    // 8. Talking bubbles, then bubbles, confetti, notes and smoke move.
    this.updateTalkingBubbles(dt);
    this.updateParticles(dt);

    // 9. Spontaneous poses.
    this.updateSpontaneousPose(dt);

    // 10. Float.
    const floatTarget =
      this.isPinned || this.mode === 'lie' || this.mode === 'box' || this.jr.active
        ? 0
        : Math.sin(2.1 * t) * 7.5 * s - 6 * s;
    this.hoverFloat += (floatTarget - this.hoverFloat) * Math.min(1, dt * 6);

    // 11. Typing blend.
    const typingTarget = this.mode === 'typing' && grounded ? 1 : 0;
    this.typingBlend += (typingTarget - this.typingBlend) * Math.min(1, dt * 10);
    // 12. Posture blends; each snaps to its target once within 0.008 of it.
    const lieTarget = this.mode === 'lie' && grounded ? 1 : 0;
    const lie = this.lieBlend + (lieTarget - this.lieBlend) * Math.min(1, dt * 7.5);
    this.lieBlend = Math.abs(lie - lieTarget) < 0.008 ? lieTarget : lie;
    const boxTarget = this.mode === 'box' && grounded ? 1 : 0;
    const box = this.boxBlend + (boxTarget - this.boxBlend) * Math.min(1, dt * 8.5);
    this.boxBlend = Math.abs(box - boxTarget) < 0.008 ? boxTarget : box;
    const danceTarget = this.mode === 'dance' && grounded ? 1 : 0;
    const dance = this.danceBlend + (danceTarget - this.danceBlend) * Math.min(1, dt * 7.0);
    this.danceBlend = Math.abs(dance - danceTarget) < 0.008 ? danceTarget : dance;

    // 13. Tentacle phase. The wave rate, lerp(3.0, 9.5, danceBlend), follows the dance blend
    // instead of multiplying time, so the waves never jump.
    this.legPhase = (this.legPhase + dt * (3.0 + 6.5 * this.danceBlend)) % LEG_PHASE_WRAP;
    // 14. Pose fade-in.
    this.poseBlend = Math.min(1, this.poseBlend + 4.2 * dt);

    // 15. Face.
    this.updateExpressions(dt);

    // 16. Flight; 17. jump-rope countdown and rope; 18. hop.
    if (this.isAirborne && !this.isDragging) this.updateFlight(dt);
    this.updateJumpRope(dt);
    this.updateHop(dt);

    // 19. Squash spring.
    const squashAcc = (1 - this.squash) * 230 - this.squashVel * 11;
    this.squashVel += squashAcc * dt;
    this.squash += this.squashVel * dt;
    this.squash = this.squash < 0.7 ? 0.7 : this.squash > 1.38 ? 1.38 : this.squash;

    // 20. Mystic fade.
    const mysticTarget = this.mysticAura || this.mode === 'fortuneBox' ? 1 : 0;
    const fadeStep = dt / 0.36;
    this.mysticFade =
      mysticTarget > this.mysticFade
        ? Math.min(1, this.mysticFade + fadeStep)
        : Math.max(0, this.mysticFade - fadeStep);

    // 21. Typing decay.
    if (this.typingTimer > 0) {
      this.typingTimer = this.typingTimer > dt ? this.typingTimer - dt : 0;
      if (this.typingIntensity > 0.22) this.typingIntensity = Math.max(0.22, this.typingIntensity - 0.25 * dt);
      if (this.typingTimer === 0) {
        if (this.mode === 'typing') this.mode = this.previousModeBeforeTyping || 'walk';
        this.typingIntensity = 0;
      }
    }

    // 22. Eat animation; 23. ink blots and key sparks.
    this.eatAnimTimer = this.eatAnimTimer > dt ? this.eatAnimTimer - dt : 0;
    this.updateInkAndSparks(dt);

    // 24. Head spring (suspended while stretched); 25. head tilt; 26. locomotion.
    const calm = this.isCalm();
    if (!(this.isDragging && this.dragType === 'stretch')) this.updateHeadSpring(dt, calm);
    this.updateHeadTilt(dt, calm);
    this.updateLocomotion(dt, calm);
  },

  updateSpontaneousPose(dt) {
    const free =
      this.mode === 'walk' &&
      !this.isDragging &&
      !this.isAirborne &&
      !this.uiPaused &&
      !this.jr.active &&
      this.chatState === 'none' &&
      this.typingTimer <= 0 &&
      !this.birthdayCakeActive &&
      !this.breathActive;
    if (!free) return;
    this.spontaneousTimer -= dt;
    if (this.spontaneousTimer > 0) return;
    this.spontaneousTimer = 24 + random() * 24;

    const minute = minuteOfDay();
    if (minute >= LUNCH_START && minute <= LUNCH_END && !this.isPinned && random() < 0.45) {
      this.setMode(random() < 0.6 ? 'sleep' : 'lie');
      return;
    }
    if (this.poseBag.length === 0) this.refillPoseBag();
    this.setMode(this.poseBag.pop());
  },

  /** Refills the pose bag from the pool for the pet's state, shuffled (Fisher-Yates). */
  refillPoseBag() {
    const bag = this.poseBag;
    bag.length = 0;
    for (const pose of this.isPinned ? POSE_POOL_PINNED : POSE_POOL_FREE) bag.push(pose);
    if (this.accessories.monkRobe) bag.push('zen');
    for (let i = bag.length - 1; i > 0; i--) {
      const j = Math.floor(random() * (i + 1));
      const tmp = bag[i];
      bag[i] = bag[j];
      bag[j] = tmp;
    }
  },

  updateFlight(dt) {
    const s = this.SCALE;
    const W = this.width;
    this.vy += GRAVITY * dt;
    this.x += this.vx * dt;
    this.y += this.vy * dt;
    this.moveVelX += (0.15 * this.vx - this.moveVelX) * Math.min(1, dt * 8);

    const wall = 56 * s;
    if (this.x < wall) {
      this.x = wall;
      this.vx = 0.72 * Math.abs(this.vx);
      this.squash = 0.74;
      this.squashVel = 7;
      this.headVx += 240;
      this.sound.playBounce();
    } else if (this.x > W - wall) {
      this.x = W - wall;
      this.vx = -0.72 * Math.abs(this.vx);
      this.squash = 0.74;
      this.squashVel = 7;
      this.headVx -= 240;
      this.sound.playBounce();
    }

    // The ceiling is measured at the ground point, so the head stays just inside the window.
    const ceiling = 140 * s;
    if (this.y < ceiling) {
      this.y = ceiling;
      this.vy = 0.62 * Math.abs(this.vy);
      this.squash = 1.24;
      this.sound.playBounce();
    }

    const floor = this.height - 10;
    if (this.y >= floor) {
      this.y = floor;
      this.bounceCount += 1;
      if (Math.abs(this.vy) > 160 && this.bounceCount < 4) {
        this.vy = -0.54 * Math.abs(this.vy);
        this.vx *= 0.82;
        this.squash = 1.28;
        this.squashVel = -6.5;
        this.headVy += 220;
        this.sound.playBounce();
      } else {
        this.vx = 0;
        this.vy = 0;
        this.isAirborne = false;
        this.squash = 1.18;
        this.squashVel = -4.5;
      }
    }
  },

  updateHop(dt) {
    if (!(this.jumpOffset < 0 || this.jumpVel < 0)) return;
    this.jumpVel += (this.jr.active ? HOP_GRAVITY_ROPE : HOP_GRAVITY) * dt;
    this.jumpOffset += this.jumpVel * dt;
    if (this.jumpOffset >= 0) {
      this.jumpOffset = 0;
      this.jumpVel = 0;
      this.squash = 1.22;
      this.squashVel = -5.2;
    }
  },

  updateHeadSpring(dt, calm) {
    const t = this.time;
    let danceX = 0;
    let danceY = 0;
    if (!calm && this.mode === 'dance') {
      danceX = 16 * Math.sin(10 * t);
      danceY = -7 * Math.abs(Math.cos(10 * t));
    }
    const sway = calm ? 0 : this.isWalking ? 3 * Math.sin(3.2 * t) : 2 * Math.sin(1.4 * t);
    const ax = (danceX + sway - this.headOffX) * 280 - this.headVx * 10.8;
    const ay = (-REST_NECK + danceY - this.headOffY) * 280 - this.headVy * 10.8;
    this.headVx += ax * dt;
    this.headVy += ay * dt;
    this.headOffX += this.headVx * dt;
    this.headOffY += this.headVy * dt;
    // A fast head shakes the body.
    const speed = Math.sqrt(this.headVx * this.headVx + this.headVy * this.headVy);
    if (speed > 260) this.squashVel += Math.min(2.2, 0.0016 * speed);
  },

  updateHeadTilt(dt, calm) {
    const t = this.time;
    let target;
    if (Math.sqrt(this.headOffX * this.headOffX + this.headOffY * this.headOffY) > REST_NECK + 18) {
      target = Math.atan2(this.headOffY, this.headOffX) + Math.PI / 2;
    } else if (calm) {
      target = 0;
    } else if (this.mode === 'dance') {
      target = 0.24 * Math.sin(10 * t);
    } else if (this.isWalking) {
      target = 0.0022 * this.moveVelX + 0.04 * Math.sin(3.2 * t);
    } else {
      target = 0.032 * Math.sin(1.5 * t);
    }
    // Wrapped into [−π, π], so a head dragged downward never spins a full turn to reach its target.
    let diff = (target - this.headAngle + Math.PI) % TWO_PI;
    if (diff < 0) diff += TWO_PI;
    diff -= Math.PI;
    const acc = diff * 170 - this.headAngleVel * 11;
    this.headAngleVel += acc * dt;
    this.headAngle += this.headAngleVel * dt;
  },

  updateLocomotion(dt, calm) {
    if (this.clingSide) {
      this.isWalking = false;
      this.moveVelX = 0;
      this.updateSidePeekBehavior(dt);
      return;
    }
    if (this.isWindowPeeking()) {
      this.followPerchWindow();
      this.isWalking = false;
      this.moveVelX = 0;
      this.updateSidePeekBehavior(dt);
      return;
    }
    const patrols =
      this.mode === 'walk' &&
      this.patrolMode !== 'stay' &&
      !this.isPinned &&
      !this.isDragging &&
      !this.isAirborne &&
      !this.uiPaused &&
      !calm;
    if (!patrols) {
      this.isWalking = false;
      if (!this.isDragging && !this.isAirborne) this.moveVelX -= this.moveVelX * Math.min(1, dt * 6);
      return;
    }
    this.updatePatrol(dt);
  },

  updatePatrol(dt) {
    this.sideGreetedOnce = false;
    this.wasHoveredSide = false;
    if (this.walkTargetX === null || this.walkTargetX === undefined) {
      this.walkTimer = this.walkTimer > dt ? this.walkTimer - dt : 0;
      this.moveVelX -= this.moveVelX * Math.min(1, dt * 6);
      if (this.walkTimer > 0) return;
      this.choosePatrolTarget();
      this.isWalking = true;
    }

    const tx = this.walkTargetX;
    const ty = this.walkTargetY === null || this.walkTargetY === undefined ? this.y : this.walkTargetY;
    const dx = tx - this.x;
    const dy = ty - this.y;
    const dist = Math.sqrt(dx * dx + dy * dy);
    if (dist <= 6) {
      this.arriveAtPatrolTarget();
      return;
    }
    this.isWalking = true;
    const step = Math.min(dist, WALK_SPEED * dt);
    this.x += (dx / dist) * step;
    this.y += (dy / dist) * step;
    this.moveVelX += ((dx / dist) * WALK_SPEED - this.moveVelX) * Math.min(1, dt * 7);
    if (Math.abs(dx) > 4) this.facing = dx > 0 ? 1 : -1;
  },

  choosePatrolTarget() {
    const pad = 88 * this.SCALE;
    const W = this.width;
    const bottom = this.height - 10;
    const r = this.patrolMode === 'edges' ? random() : 0;
    if (r < 0.55) {
      this.walkTargetX = pad + random() * Math.max(120, W - 2 * pad);
      this.walkTargetY = bottom;
      this.currentEdge = 'bottom';
    } else {
      const side = r < 0.78 ? 'left' : 'right';
      this.walkTargetX = side === 'left' ? pad : W - pad;
      this.walkTargetY = 220 + random() * Math.max(100, bottom - 240);
      this.currentEdge = side;
    }
  },

  arriveAtPatrolTarget() {
    this.walkTargetX = null;
    this.walkTargetY = null;
    this.isWalking = false;
    this.walkTimer = 2.6 + random() * 4.2;
    if (this.patrolMode === 'edges' && (this.currentEdge === 'left' || this.currentEdge === 'right')) {
      // Arriving by patrol clings without the hello wave a drop gets.
      const side = this.currentEdge;
      this.clingSide = side;
      this.x = side === 'left' ? 34 : this.width - 34;
      this.mode = 'cling';
      this.emit('onClingEdge', side);
    }
  },
};
