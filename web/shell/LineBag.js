import { shuffle } from './templates.js';

/** A shuffled bag of lines: every line comes out once before any repeats. */
export class LineBag {
  constructor(getLines, random = Math.random) {
    this.getLines = getLines;
    this.random = random;
    this.bag = [];
  }

  next() {
    if (this.bag.length === 0) {
      const lines = this.getLines();
      this.bag = shuffle(Array.isArray(lines) ? [...lines] : [], this.random);
    }
    return this.bag.pop();
  }
}
