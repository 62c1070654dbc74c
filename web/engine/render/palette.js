// The pet's fixed palette and the few shared drawing constants.
export const COLORS = {
  orange: '#E25A2B',
  orangeDark: '#C5461B',
  orangeLight: '#EF7347',
  white: '#FFFFFF',
  black: '#000000',
};

/** Warm near-black for shadows and ink lines. */
export const INK = '#1D1A17';

// Proportions in design units.
export const HIP_HEIGHT = 72;
export const REST_NECK = 66;
export const TORSO_W = 56;
export const HEAD_W = 106;
export const HEAD_H = 48;
