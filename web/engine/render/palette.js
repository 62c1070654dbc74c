// The pet's fixed palette. Proportions are in ../constants.js.
export const COLORS = {
  orange: '#E25A2B',
  orangeDark: '#C5461B',
  orangeLight: '#EF7347',
  white: '#FFFFFF',
  black: '#000000',
};

/** Warm near-black for shadows and ink lines. */
export const INK = '#1D1A17';
