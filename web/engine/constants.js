// The pet's fixed vocabulary: proportions, modes and outfit keys. The palette is the drawing's
// (render/palette.js).

// Proportions in design units, multiplied by SCALE when drawn.
/** Ground point to hip point: the tentacle length. */
export const HIP_HEIGHT = 72;
/** Hip point to head centre at rest. */
export const REST_NECK = 66;
export const TORSO_W = 56;
export const HEAD_W = 106;
export const HEAD_H = 48;

/** Seconds a pose entered through setMode lasts before returning to "walk"; absent = no limit. */
export const MODE_DURATIONS = Object.freeze({
  typing: 8.0,
  dance: 6.0,
  cocktail: 6.5,
  wangzai: 6.5,
  blep: 5.5,
  heart: 6.0,
  offwork: 6.5,
  skeptical: 6.0,
  cry: 6.5,
  zen: 8.5,
  lie: 10.0,
  box: 10.0,
  sleep: 12.0,
});

export const MODES = Object.freeze([
  'walk',
  'idle',
  'cling',
  'typing',
  'dance',
  'cocktail',
  'wangzai',
  'blep',
  'heart',
  'offwork',
  'skeptical',
  'cry',
  'zen',
  'lie',
  'box',
  'sleep',
  'jumprope',
  'fortuneBox',
]);

/** Spontaneous pose pools, refilled into a shuffled bag; "zen" joins them while the monk robe is worn. */
export const POSE_POOL_PINNED = Object.freeze(['wangzai', 'cocktail', 'blep', 'heart', 'skeptical', 'sleep', 'dance']);
export const POSE_POOL_FREE = Object.freeze([
  'wangzai',
  'cocktail',
  'blep',
  'dance',
  'heart',
  'lie',
  'box',
  'skeptical',
  'sleep',
]);

export const ACCESSORY_KEYS = Object.freeze([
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
]);
