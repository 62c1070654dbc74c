// Small readers of the pet's model, shared by the step modules and the drawing. They take the pet
// as their first argument and tolerate a model that lacks a field, so that a frame or a step never
// throws halfway.

export function clamp(v, lo, hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

/** field eased towards target at `rate` per second. */
export function ease(value, target, dt, rate) {
  return value + (target - value) * Math.min(1, dt * rate);
}

/** The effect list `name`, created empty when the model has none yet. */
export function list(pet, name) {
  let items = pet[name];
  if (!Array.isArray(items)) items = pet[name] = [];
  return items;
}

/**
 * Removes items[i] in place without the array splice() returns; the order of the rest is kept.
 * For lists walked backwards, where removal happens mid-walk.
 */
export function removeAt(items, i) {
  const n = items.length - 1;
  for (let j = i; j < n; j++) items[j] = items[j + 1];
  items.length = n;
}

export function scaleOf(pet) {
  return pet.SCALE || 1;
}

/** Head centre as drawn in the standing pose. */
export function standingHeadPoint(pet, out) {
  const s = scaleOf(pet);
  out.x = pet.x + (pet.headOffX || 0) * s;
  out.y = pet.y - 72 * s + (pet.jumpOffset || 0) + (pet.hoverFloat || 0) + (pet.headOffY ?? -66) * s;
  return out;
}

/** `getHeadWorldPos(out)` when the model has it, else the standing head point; fills `out`. */
export function headWorldPos(pet, out) {
  if (typeof pet.getHeadWorldPos === 'function') {
    const p = pet.getHeadWorldPos(out);
    // A model whose getHeadWorldPos ignores `out` still gets its answer copied in.
    if (p !== out) {
      out.x = p.x;
      out.y = p.y;
    }
    return out;
  }
  return standingHeadPoint(pet, out);
}

export function isClinging(pet) {
  return pet.clingSide === 'left' || pet.clingSide === 'right';
}

export function isPeeking(pet) {
  return typeof pet.isWindowPeeking === 'function' ? !!pet.isWindowPeeking() : false;
}

export function jumpRopeActive(pet) {
  return !!(pet.jr && pet.jr.active);
}
