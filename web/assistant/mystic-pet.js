// The pet's small gestures the fortune panel, the book of answers and the word-guess game ask for;
// each is skipped when the pet (or its sound) lacks it.

const has = (o, name) => !!o && typeof o[name] === 'function';

export function jiggle(app, strength) {
  if (has(app.pet, 'jiggle')) app.pet.jiggle(strength);
}

export function jump(app) {
  if (has(app.pet, 'triggerJump')) app.pet.triggerJump();
}

export function expression(app, name, seconds) {
  if (has(app.pet, 'setExpression')) app.pet.setExpression(name, seconds);
}

export function boing(app, strength) {
  const sound = app.pet && app.pet.sound;
  if (has(sound, 'playBoing')) sound.playBoing(strength);
}

export function pop(app, pitch) {
  const sound = app.pet && app.pet.sound;
  if (has(sound, 'playPop')) sound.playPop(pitch);
}

/** A forced line; `values` fill its own placeholders, so outside text in them is never a template. */
export function sayForced(app, template, ms, values = null) {
  if (typeof app.say === 'function') app.say(template, ms, { force: true, values });
}

function setMode(pet, mode) {
  if (pet.mode === mode) return;
  if (has(pet, 'setMode')) pet.setMode(mode);
  else pet.mode = mode;
}

/** The mystic look: the fortune box held and the witch-hat aura on. */
export function mysticOn(app) {
  const pet = app.pet;
  if (!pet) return;
  pet.sticksMonkOverride = false;
  pet.mysticAura = true;
  setMode(pet, 'fortuneBox');
}

/** Back to roaming: aura off, no box. */
export function mysticOff(app) {
  const pet = app.pet;
  if (!pet) return;
  pet.mysticAura = false;
  if (pet.mode === 'fortuneBox') setMode(pet, 'walk');
}
