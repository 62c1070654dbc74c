// Foreground pose props, the mystic aura and the jump rope: the places the body renderer calls,
// each drawing nothing until its prop is built.

export function drawCrossedLegs() {}
export function drawLaptopAndArms() {}
export function drawCocktailArm() {}
export function drawDrinkCanArm() {}
export function drawCrystalBall() {}
export function drawWoodenFish() {}
export function drawBirthdayCake() {}
export function drawThinkingArm() {}
export function drawTeacups() {}
export function drawHeartTentacles() {}
export function drawWavingTentacle() {}

export function drawMysticAuraBack() {}
export function drawMysticAuraFront() {}

export { drawJumpRopeBack, drawJumpRopeFront } from './jump-rope-draw.js';
