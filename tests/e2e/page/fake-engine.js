// A stand-in for tafu-engine.js in shell tests: a pet with the engine's public fields and methods that
// records what the shell asks of it, moves only when told, and answers hit tests over simple boxes
// (head: 106 x 48 units around the head centre; body: the torso below it). The instance is
// window.__pet; tests drive it through its fields and the canvas.
(() => {
  const ACCESSORY_KEYS = [
    'santaHat',
    'cnyHat',
    'chefHat',
    'bucketHat',
    'crown',
    'headBow',
    'doubleBuns',
    'twintails',
    'doraBob',
    'braids',
    'mermaidTail',
    'headphones',
    'earrings',
    'diamondEarrings',
    'glasses',
    'sunglasses',
    'yellowEyes',
    'eyelashes',
    'blush',
    'mustache',
    'scarf',
    'tie',
    'bowTie',
    'monkRobe',
    'cnyTangzhuang',
    'maidOutfit',
    'maidHeadband',
    'witchHat',
    'monkDots',
    'glovesOnFeet',
    'whiteSocks',
    'yellowSocks',
    'fishnetSocks',
    'pinkNails',
  ];

  class TafuSound {
    constructor() {
      this.enabled = true;
      this.played = [];
    }
    playPop(pitch) {
      this.played.push(['pop', pitch]);
    }
    playBoing(intensity) {
      this.played.push(['boing', intensity]);
    }
  }

  class TafuPet {
    constructor(canvas, callbacks = {}) {
      this.canvas = canvas;
      this.callbacks = callbacks;
      this.sound = new TafuSound();
      this.calls = [];
      this.dts = [];
      this.renders = 0;
      this.HIP_HEIGHT = 72;
      this.REST_NECK = 66;
      this.HEAD_W = 106;
      this.HEAD_H = 48;
      this.SCALE = 1;
      this.x = innerWidth * 0.5;
      this.y = innerHeight - 64;
      this.mode = 'walk';
      this.poseAutoReturnTimer = 0;
      this.poseBlend = 1;
      this.lieBlend = 0;
      this.boxBlend = 0;
      this.danceBlend = 0;
      this.headOffX = 0;
      this.headOffY = -66;
      this.jumpOffset = 0;
      this.hoverFloat = 0;
      this.isDragging = false;
      this.isAirborne = false;
      this.isWalking = false;
      this.walkTargetX = null;
      this.isHovered = false;
      this.isTalking = false;
      this.isPinned = false;
      this.uiPaused = false;
      this.clingSide = null;
      this.perchBounds = null;
      this.chatState = 'none';
      this.mysticAura = false;
      this.sticksMonkOverride = false;
      this.fileDragHover = false;
      this.typingReact = true;
      this.eatAnimTimer = 0;
      this.inkBlots = [];
      this.confetti = [];
      this.jr = { active: false, state: 'idle' };
      this.mouseX = innerWidth * 0.5 + 100;
      this.mouseY = innerHeight - 184;
      this.accessories = Object.fromEntries(ACCESSORY_KEYS.map((k) => [k, false]));
      this.resize();
      this.snapToEdge('bottom');
      window.__pet = this;
      canvas.addEventListener('click', (e) => {
        if (this.hitTest(e.clientX, e.clientY)) this.fire('onClickPet');
      });
      canvas.addEventListener('contextmenu', (e) => {
        e.preventDefault();
        if (this.hitTest(e.clientX, e.clientY)) this.fire('onContextMenu', e.clientX, e.clientY);
      });
      canvas.addEventListener('pointermove', (e) => this.processHoverPoint(e.clientX, e.clientY));
    }

    fire(name, ...args) {
      if (typeof this.callbacks[name] === 'function') this.callbacks[name](...args);
    }

    note(name, ...args) {
      this.calls.push([name, ...args]);
    }

    update(dt) {
      this.dts.push(dt);
    }
    render() {
      this.renders++;
    }
    resize() {
      this.width = innerWidth;
      this.height = innerHeight;
      this.note('resize');
    }
    setScale(s) {
      this.SCALE = s;
      this.note('setScale', s);
    }
    setPatrolMode(m) {
      this.patrolMode = m;
      this.note('setPatrolMode', m);
    }
    snapToEdge(edge = 'bottom') {
      this.note('snapToEdge', edge);
      if (edge === 'bottom') this.y = this.height - 10;
    }
    triggerSkyDrop() {
      this.note('triggerSkyDrop');
    }
    triggerJump() {
      this.note('triggerJump');
    }
    triggerEatReaction() {
      this.note('triggerEatReaction');
    }
    setMode(mode) {
      if (mode !== this.mode) this.poseBlend = 0;
      this.mode = mode;
      this.note('setMode', mode);
    }
    setExpression(expr, duration) {
      this.note('setExpression', expr, duration);
    }
    togglePin() {
      this.isPinned = !this.isPinned;
      this.note('togglePin', this.isPinned);
      return this.isPinned;
    }
    enterJumpRope() {
      this.jr.active = true;
      this.jr.state = 'ready';
      this.note('enterJumpRope');
    }
    stopJumpRope() {
      this.jr.active = false;
      this.jr.state = 'idle';
      this.note('stopJumpRope');
    }
    isWindowPeeking() {
      return false;
    }

    // Fills `out` when given, as the engine does.
    getHeadWorldPos(out = { x: 0, y: 0 }) {
      const s = this.SCALE;
      if (this.clingSide === 'left' || this.clingSide === 'right') {
        out.x = this.clingSide === 'left' ? 34 * s : this.width - 34 * s;
        out.y = this.y - 62 * s;
      } else {
        out.x = this.x + this.headOffX * s;
        out.y = this.y - 72 * s + this.jumpOffset + this.hoverFloat + this.headOffY * s;
      }
      return out;
    }

    // The same boxes as hitTest, as the shell's input region reads them.
    hitBoxes() {
      const s = this.SCALE;
      const head = this.getHeadWorldPos();
      const box = (left, top, right, bottom) => ({ on: true, left, top, right, bottom });
      return {
        head: box(
          head.x - (this.HEAD_W / 2) * s,
          head.y - (this.HEAD_H / 2) * s,
          head.x + (this.HEAD_W / 2) * s,
          head.y + (this.HEAD_H / 2) * s,
        ),
        body: box(this.x - 28 * s, head.y, this.x + 28 * s, this.y),
      };
    }

    hitTest(px, py) {
      const s = this.SCALE;
      const head = this.getHeadWorldPos();
      if (Math.abs(px - head.x) <= (this.HEAD_W / 2) * s && Math.abs(py - head.y) <= (this.HEAD_H / 2) * s)
        return 'head';
      if (Math.abs(px - this.x) <= 28 * s && py > head.y && py <= this.y) return 'body';
      return null;
    }

    processHoverPoint(x, y) {
      this.note('processHoverPoint', x, y);
      const hovered = !!this.hitTest(x, y);
      if (hovered !== this.isHovered) {
        this.isHovered = hovered;
        this.fire('onHoverChange', hovered);
      }
    }
  }

  window.TafuPet = TafuPet;
  window.TafuSound = TafuSound;
  window.lerp = (a, b, t) => a + (b - a) * t;
})();
