// A stand-in pet for drawing tests: the model's fields at their initial values, a seeded random
// source, a step that runs the stages the renderer takes part in, and the renderer's methods.
// Injected into the page as source text, so it must stay self-contained.
export function installRenderFixture() {
  window.makeRenderPet = async function makeRenderPet(canvas, fields = {}) {
    const { rendererMethods } = await import('/src/engine/render/index.js');
    let seed = 12345;
    const random = () => {
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const width = canvas.clientWidth || canvas.width;
    const height = canvas.clientHeight || canvas.height;
    const accessories = {};
    const pet = Object.assign(Object.create(rendererMethods), {
      canvas,
      ctx: canvas.getContext('2d'),
      callbacks: {},
      random,
      sound: { playBoing() {}, playBounce() {}, playPop() {} },
      SCALE: 1,
      width,
      height,
      x: width / 2,
      y: height - 10,
      vx: 0,
      vy: 0,
      facing: 1,
      moveVelX: 0,
      isWalking: false,
      isAirborne: false,
      dizzyTimer: 0,
      jumpOffset: 0,
      jumpVel: 0,
      hoverFloat: 0,
      headOffX: 0,
      headOffY: -66,
      headVx: 0,
      headVy: 0,
      headAngle: 0,
      headAngleVel: 0,
      squash: 1,
      squashVel: 0,
      breathScale: 1,
      mode: 'walk',
      poseBlend: 1,
      lieBlend: 0,
      boxBlend: 0,
      danceBlend: 0,
      typingBlend: 0,
      legPhase: 0,
      clingSide: null,
      isPinned: false,
      chatState: 'none',
      isTalking: false,
      mysticAura: false,
      sticksMonkOverride: false,
      fileDragHover: false,
      breathActive: false,
      breathTargetScale: 1,
      birthdayHatOverride: false,
      birthdayCakeActive: false,
      birthdayCandlesLit: true,
      mouseX: width / 2 + 100,
      mouseY: height - 184,
      accessories,
      isDragging: false,
      happyPatTimer: 0,
      crossEyeBlend: 0,
      expressionOverride: null,
      expressionTimer: 0,
      blinkTimer: 2.6,
      blinkDuration: 0.16,
      talkPhase: 0,
      mouthBubbleCd: 0,
      typingTimer: 0,
      typingIntensity: 0,
      eatAnimTimer: 0,
      mysticFade: 0,
      inkBlots: [],
      keySparks: [],
      patHearts: [],
      mouthBubbles: [],
      confetti: [],
      birthdayNotes: [],
      candleSmoke: [],
      jr: { active: false, state: 'idle' },
      time: 0,
      jiggle() {},
      // The stages of the simulation step that touch the renderer, in their order.
      update(dt) {
        this.time += dt;
        if (this.dizzyTimer > 0) this.dizzyTimer = Math.max(0, this.dizzyTimer - dt);
        if (this.expressionTimer > 0) {
          this.expressionTimer -= dt;
          if (this.expressionTimer <= 0) this.expressionOverride = null;
        }
        this.happyPatTimer = Math.max(0, this.happyPatTimer - dt);
        this.updatePatHearts(dt);
        this.updateCrossEye(dt);
        this.updateTalkingBubbles(dt);
        this.updateParticles(dt);
        this.legPhase = (this.legPhase + dt * 3) % (200 * Math.PI);
        this.updateExpressions(dt);
        this.eatAnimTimer = Math.max(0, this.eatAnimTimer - dt);
        this.updateInkAndSparks(dt);
      },
    });
    Object.assign(pet, fields);
    return pet;
  };
}
