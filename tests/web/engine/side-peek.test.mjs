import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePet, run } from './helpers.mjs';
import { setRandomSource } from '../../../web/engine/random.js';

const bounds = (fields = {}) => ({ x: 300, y: 200, width: 600, height: 400, appName: 'Editor', ...fields });

function perched(side = 'top', fields = {}) {
  const made = makePet({ width: 1280, height: 800, scale: 1 });
  Object.assign(
    made.pet,
    { windowPerch: true, perchAttached: true, perchBounds: bounds(), perchSide: side, perchRatio: 0.5 },
    fields,
  );
  return made;
}

test('the pet peeks only when perching is on, attached, with a window, free and in a calm mode', () => {
  const cases = [
    ['attached and walking', {}, true],
    ...['idle', 'cocktail', 'wangzai', 'sleep', 'blep', 'typing', 'skeptical'].map((m) => [
      `mode ${m}`,
      { mode: m },
      true,
    ]),
    ...['dance', 'heart', 'lie', 'box', 'cry', 'zen', 'offwork'].map((m) => [`mode ${m}`, { mode: m }, false]),
    ['perching off', { windowPerch: false }, false],
    ['not attached', { perchAttached: false }, false],
    ['no window', { perchBounds: null }, false],
    ['clinging', { clingSide: 'left' }, false],
    ['pinned', { isPinned: true }, false],
    ['dragged', { isDragging: true }, false],
    ['airborne', { isAirborne: true }, false],
  ];
  for (const [name, fields, want] of cases) assert.equal(perched('top', fields).pet.isWindowPeeking(), want, name);
});

test('the effective side action, first match', () => {
  const cases = [
    ['typing wins', { typingTimer: 1, happyPatTimer: 1, mode: 'sleep' }, 'typing'],
    ['petted', { happyPatTimer: 1, mode: 'sleep' }, 'petted'],
    ['drink in cocktail', { mode: 'cocktail', sideAction: 'wave', sideActionTimer: 1 }, 'drink'],
    ['drink in wangzai', { mode: 'wangzai' }, 'drink'],
    ['sleep', { mode: 'sleep' }, 'sleep'],
    ['blep', { mode: 'blep' }, 'blep'],
    ['skeptical', { mode: 'skeptical' }, 'skeptical'],
    ['stored action', { sideAction: 'scratch', sideActionTimer: 1, clingWaveTimer: 1 }, 'scratch'],
    ['face as smug', { sideAction: 'face', sideActionTimer: 1, sideFaceType: 'smug' }, 'smug'],
    ['face as blep', { sideAction: 'face', sideActionTimer: 1, sideFaceType: 'blep' }, 'blep'],
    ['stored action over', { sideAction: 'scratch', sideActionTimer: 0 }, 'idle'],
    ['hello wave on a cling', { clingWaveTimer: 0.1 }, 'wave'],
    ['hello wave on a perch', { perchWaveTimer: 0.1 }, 'wave'],
    ['nothing', {}, 'idle'],
  ];
  for (const [name, fields, want] of cases) {
    const { pet } = makePet();
    Object.assign(pet, { clingSide: 'left', mode: 'walk' }, fields);
    assert.equal(pet.getEffectiveSideAction(), want, name);
  }
});

test('a peeking pet follows the window edge every step', () => {
  const cases = [
    { name: 'top', side: 'top', ratio: 0.5, want: { x: 600, y: 202 } },
    { name: 'top, ratio limited by the margins', side: 'top', ratio: 0.01, want: { x: 368, y: 202 } },
    { name: 'left', side: 'left', ratio: 0.25, want: { x: 300, y: 300 } },
    { name: 'right', side: 'right', ratio: 0.5, want: { x: 900, y: 400 } },
    { name: 'narrow window: its centre', side: 'top', ratio: 0.9, b: { width: 130 }, want: { x: 365, y: 202 } },
    { name: 'left edge off screen', side: 'left', ratio: 0.5, b: { x: -200 }, want: { x: 46, y: 400 } },
    { name: 'top above the screen', side: 'top', ratio: 0.5, b: { y: -100 }, want: { x: 600, y: 52 } },
  ];
  for (const c of cases) {
    const { pet } = perched(c.side, { perchRatio: c.ratio, perchBounds: bounds(c.b) });
    pet.update(1 / 60);
    assert.deepEqual({ x: pet.x, y: pet.y }, c.want, c.name);
    assert.equal(pet.isWalking, false);
  }
  const { pet } = perched('top');
  pet.update(1 / 60);
  pet.perchBounds = bounds({ x: 400 });
  pet.update(1 / 60);
  assert.equal(pet.x, 700, 'moves with the window');
});

test('a newly focused application gets a hello wave; another window of the same one does not', () => {
  const { pet } = perched('top');
  pet.update(1 / 60);
  assert.ok(pet.perchWaveTimer > 1.7, 'first window: wave');
  run(pet, 2);
  assert.equal(pet.perchWaveTimer, 0);
  pet.perchBounds = bounds({ x: 100, appName: 'Editor' });
  pet.update(1 / 60);
  assert.equal(pet.perchWaveTimer, 0, 'same application');
  pet.perchBounds = bounds({ appName: 'Browser' });
  pet.update(1 / 60);
  assert.ok(pet.perchWaveTimer > 1.7, 'another application');
});

test('a perched pet that dances stands on the window edge and peeks again afterwards', () => {
  const { pet } = perched('top');
  pet.update(1 / 60);
  pet.setMode('dance');
  run(pet, 1);
  assert.equal(pet.isWindowPeeking(), false);
  assert.deepEqual([pet.x, pet.y], [600, 202], 'stays at the perch');
  run(pet, 5.5);
  assert.equal(pet.mode, 'walk');
  assert.equal(pet.isWindowPeeking(), true);
});

test('side actions: a hover greeting once per attachment, idle actions only in "walk", chat stops dozing', () => {
  const { pet } = makePet();
  setRandomSource(() => 0.99);
  Object.assign(pet, { clingSide: 'left', mode: 'cling', x: 34 });
  pet.isHovered = true;
  pet.update(1 / 60);
  assert.deepEqual([pet.sideAction, pet.sideActionTimer > 1.8], ['wave', true], 'greets on hover');
  run(pet, 2);
  pet.isHovered = false;
  pet.update(1 / 60);
  pet.isHovered = true;
  pet.update(1 / 60);
  assert.equal(pet.sideAction, 'idle', 'only once per attachment');
  run(pet, 30);
  assert.equal(pet.sideAction, 'idle', 'no idle actions while the mode is "cling"');

  pet.mode = 'walk';
  pet.sideNextActionTimer = 0.01;
  pet.update(1 / 60);
  assert.deepEqual([pet.sideAction, pet.sideActionTimer], ['sleep', 6.5], 'the last action of the list for 0.99');
  pet.chatState = 'listening';
  pet.update(1 / 60);
  assert.equal(pet.sideAction, 'idle', 'the chat ends a doze');
  pet.sideNextActionTimer = 0.01;
  run(pet, 1);
  assert.equal(pet.sideAction, 'idle', 'no new action while chatting');

  pet.chatState = 'none';
  pet.sideAction = 'scratch';
  pet.sideActionTimer = 0.01;
  pet.update(1 / 60);
  assert.equal(pet.sideAction, 'idle');
  assert.ok(Math.abs(pet.sideNextActionTimer - 21.89) < 1e-9, 'next action 11 + random × 11 s later');
});

test('a patrol resets the greeting, so a new attachment greets again', () => {
  const { pet } = makePet();
  Object.assign(pet, { sideGreetedOnce: true, wasHoveredSide: true, walkTimer: 5 });
  pet.update(1 / 60);
  assert.deepEqual([pet.sideGreetedOnce, pet.wasHoveredSide], [false, false]);
});
