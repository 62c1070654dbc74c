// The layout sweep: the real page and engine in Chromium, the pet at every kind of place (bottom edge,
// both side edges clinging, perched on a window's top, floating in the middle, a big pet), every panel,
// card, bar and the menu in turn, with the dock and a long line in the bubble showing, in two work
// area sizes. Nothing that floats may overlap anything else that shows (the bubble's tail over the pet
// is allowed: its box is the bubble without the tail), cover the pet's hit boxes, or come closer than
// 16 px to the work area's edge. Each failure names the case and the pair; the four cases whose
// boxes come closest (or overlap most) are written as screenshots under test-results/layout-sweep/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openShell } from './shell-harness.mjs';

const shots = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'test-results', 'layout-sweep');
// The pet's own birthday: the birthday card and its invitation can show.
const BIRTHDAY = new Date('2026-12-02T10:00:00').getTime();
const EDGE = 16;
const LONG_LINE =
  '这是一句很长很长的话，塔芙想把今天的安排都讲给你听，顺便提醒你喝水、活动一下肩膀，再看看窗外的远方～';

const SIZES = [
  [1280, 800],
  [1920, 1080],
];

// Where the pet is: set on the engine, then the engine runs on from there.
const POSES = {
  'bottom, left end': (W, H) => `Object.assign(pet, { x: ${Math.round(W * 0.08)}, y: ${H - 10} })`,
  'bottom, centre': (W, H) => `Object.assign(pet, { x: ${W / 2}, y: ${H - 10} })`,
  'bottom, right end': (W, H) => `Object.assign(pet, { x: ${Math.round(W * 0.92)}, y: ${H - 10} })`,
  'clinging left': (W, H) =>
    `Object.assign(pet, { clingSide: 'left', mode: 'cling', x: 34, y: ${Math.round(H * 0.5)} })`,
  'clinging right': (W, H) =>
    `Object.assign(pet, { clingSide: 'right', mode: 'cling', x: ${W - 34}, y: ${Math.round(H * 0.5)} })`,
  'perched on a window top': (W, H) =>
    `Object.assign(pet, { windowPerch: true, perchAttached: true, perchSide: 'top', perchRatio: 0.5,
       perchBounds: { x: ${Math.round(W * 0.3)}, y: ${Math.round(H * 0.3)}, width: ${Math.round(W * 0.4)},
       height: ${Math.round(H * 0.5)}, appName: 'editor' } })`,
  'floating in the middle': (W, H) => `Object.assign(pet, { x: ${W / 2}, y: ${Math.round(H * 0.55)} })`,
  'big pet on the bottom': (W, H) => `(pet.setScale(1.3), Object.assign(pet, { x: ${W / 2}, y: ${H - 10} }))`,
};

// What opens, by the shell's own operations; the update card and the voice pill as their features
// show them (they need a release and a microphone).
// What each item shows, which the case checks is there.
const SHOWS = {
  wardrobe: 'panel-wardrobe',
  assistant: 'panel-assistant',
  settings: 'panel-settings',
  fortune: 'panel-fortune',
  chat: 'panel-chat',
  'word guess': 'panel-wordguess',
  breathing: 'breath-hud',
  'eye rest': 'breath-hud',
  'birthday party': 'birthday-hud',
  'birthday invitation': 'birthday-invite-hud',
  update: 'update-hud',
  'voice pill': 'voice-hud',
  'book of answers': 'oracle-hud',
  'quick reply': 'quick-reply-hud',
  'jump rope': 'jumprope-hud',
  menu: 'context-menu',
};

const ITEMS = {
  wardrobe: "app.togglePanel('panel-wardrobe')",
  assistant: "app.togglePanel('panel-assistant')",
  settings: "app.togglePanel('panel-settings')",
  fortune: "app.perform('open-fortune')",
  chat: "app.perform('open-chat')",
  'word guess': "app.perform('open-wordguess')",
  breathing: "app.perform('start-breath')",
  'eye rest': "app.perform('start-eyerest')",
  'birthday party': "app.perform('start-birthday')",
  'birthday invitation': 'app.features.openBirthdayInvitePrompt()',
  update: `(() => {
    app.closeAllOverlaysExcept('update-hud');
    document.getElementById('update-hud-title').textContent = '塔芙 v9.9.9';
    document.getElementById('update-hud-text').textContent = '塔芙升级到 v9.9.9 啦，需要现在更新吗？';
    document.getElementById('update-hud-notes').textContent = '修好了好多小问题\\n换了新的衣服\\n更会聊天了';
    const card = document.getElementById('update-hud');
    card.classList.remove('hidden');
    app.positionSmallHudBesidePet(card);
  })()`,
  'voice pill': `(() => {
    app.closeAllOverlaysExcept('voice-hud');
    const pill = document.getElementById('voice-hud');
    pill.classList.remove('hidden');
    Object.assign(pill.style, { bottom: 'auto', transform: 'none' });
    app.positionSmallHudBesidePet(pill);
  })()`,
  'book of answers': "app.perform('open-oracle')",
  'quick reply': "app.features.openQuickReplyForQuestion('下午的会准备好了吗？要不要我提醒你？', 'ask')",
  'jump rope': "app.perform('start-jumprope')",
  menu: '(() => { const h = pet.getHeadWorldPos(); app.openContextMenu(h.x, h.y); })()',
};

// Everything that floats and shows now, and the pet's hit boxes, in work-area pixels.
function collectBoxes() {
  const stage = document.getElementById('desktop-stage').getBoundingClientRect();
  const ids = [
    'speech-bubble',
    'dock-bar',
    'jumprope-hud',
    'oracle-hud',
    'quick-reply-hud',
    'voice-hud',
    'breath-hud',
    'birthday-invite-hud',
    'update-hud',
    'birthday-hud',
    'context-menu',
    'panel-wardrobe',
    'panel-assistant',
    'panel-settings',
    'panel-fortune',
    'panel-wordguess',
    'panel-chat',
  ];
  const floating = [];
  for (const id of ids) {
    const el = document.getElementById(id);
    if (!el || el.classList.contains('hidden') || getComputedStyle(el).display === 'none') continue;
    if (id === 'dock-bar' && !el.classList.contains('visible')) continue;
    const r = el.getBoundingClientRect();
    if (!(r.width > 0 && r.height > 0)) continue;
    floating.push({
      name: id,
      left: r.left - stage.left,
      top: r.top - stage.top,
      right: r.right - stage.left,
      bottom: r.bottom - stage.top,
    });
  }
  const { head, body } = window.__pet.hitBoxes();
  const pet = [];
  if (head.on) pet.push({ name: 'pet head', ...head });
  if (body.on) pet.push({ name: 'pet body', ...body });
  return { floating, pet, W: stage.width, H: stage.height };
}

const overlap = (a, b) =>
  Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left)) *
  Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));
// How far apart two boxes are: negative when they overlap.
const apart = (a, b) => {
  const dx = Math.max(a.left - b.right, b.left - a.right);
  const dy = Math.max(a.top - b.bottom, b.top - a.bottom);
  return dx > 0 || dy > 0 ? Math.max(dx, dy) : -Math.sqrt(overlap(a, b));
};
const round = (b) => `[${[b.left, b.top, b.right, b.bottom].map(Math.round).join(', ')}]`;

for (const [W, H] of SIZES) {
  test(`layout sweep at ${W}×${H}: nothing that shows at once overlaps, covers the pet or leaves the work area`, async () => {
    const s = await openShell({
      stored: { hasUnboxed: true, patrolMode: 'stay', autoChat: false, lastBirthdayEggDate: '2026-12-02' },
      realEngine: true,
      viewport: { width: W, height: H },
      clockStart: BIRTHDAY,
      keepShell: true,
    });
    const { page } = s;
    const inPage = (body) =>
      page.evaluate(`(() => { const app = window.__tafuShell; const pet = window.__pet; return ${body}; })()`);
    const failures = [];
    let cases = 0;
    let pairs = 0;
    const worst = [];
    try {
      await s.run(7000); // landed, greeting over
      for (const pose of Object.keys(POSES)) {
        for (const [item, open] of Object.entries(ITEMS)) {
          cases++;
          const name = `${W}×${H}, ${pose}, ${item}`;
          await inPage(`(app.closeAllOverlaysExcept(null), app.closeContextMenu(),
            Object.assign(pet, { clingSide: null, perchAttached: false, windowPerch: false, mode: 'walk',
              isAirborne: false, vx: 0, vy: 0, headOffX: 0, headOffY: -pet.REST_NECK }), pet.setScale(0.68), 0)`);
          await inPage(POSES[pose](W, H));
          await s.run(120);
          await inPage(`(${open}, 0)`);
          await s.run(100);
          // The dock shows as it does under the pointer; the bubble speaks a long line.
          await inPage(
            `(pet.isHovered = true, app.updateDockVisibility(), app.say(${JSON.stringify(LONG_LINE)}, 60000, { force: true }), 0)`,
          );
          // Size observers and transitions run on the browser's own time.
          await s.settle(async () => false, 60);
          await s.run(200);
          const { floating, pet } = await page.evaluate(collectBoxes);
          const names = floating.map((b) => b.name);
          for (const id of ['speech-bubble', SHOWS[item]]) {
            if (!names.includes(id)) failures.push(`${name}: ${id} does not show`);
          }
          if (item !== 'jump rope' && !names.includes('dock-bar')) failures.push(`${name}: the dock does not show`);
          // The tightest pair of the case: overlaps first, then the nearest.
          let tightest = Infinity;
          let tightPair = '';
          const note = (text) => failures.push(`${name}: ${text}`);
          for (const box of floating) {
            const out =
              box.left < EDGE - 1 || box.top < EDGE - 1 || box.right > W - EDGE + 1 || box.bottom > H - EDGE + 1;
            if (out) note(`${box.name} ${round(box)} is not ${EDGE} px inside the work area`);
          }
          const check = (a, b, verb) => {
            pairs++;
            const gap = apart(a, b);
            if (gap < tightest) [tightest, tightPair] = [gap, `${a.name} and ${b.name}`];
            if (overlap(a, b) > 1) note(`${a.name} ${round(a)} ${verb} ${b.name} ${round(b)}`);
          };
          for (let i = 0; i < floating.length; i++) {
            for (let j = i + 1; j < floating.length; j++) check(floating[i], floating[j], 'overlaps');
            for (const p of pet) check(floating[i], p, 'covers the');
          }
          if (worst.length < 4 || tightest < worst.at(-1).gap) {
            worst.push({
              name: `${name} (${tightPair}, ${Math.round(tightest)} px)`,
              gap: tightest,
              shot: await page.screenshot(),
            });
            worst.sort((a, b) => a.gap - b.gap);
            worst.length = Math.min(worst.length, 4);
          }
        }
      }
      console.log(`layout sweep ${W}×${H}: ${cases} cases, ${pairs} pairs checked, ${failures.length} failures`);
      if (worst.length) {
        mkdirSync(shots, { recursive: true });
        for (const [i, w] of worst.entries()) writeFileSync(join(shots, `${W}x${H}-worst-${i + 1}.png`), w.shot);
        console.log(`worst cases: ${worst.map((w) => w.name).join('; ')}`);
      }
      assert.deepEqual(failures, [], `${failures.length} of the layout checks failed`);
      assert.deepEqual(s.errors, []);
    } finally {
      await s.close();
    }
  });
}
