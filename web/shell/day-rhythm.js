// The day-rhythm extras: the off-work countdown, the relax guide, ambient sound and birthdays. Each
// registers its entry points on `app.features`, where the menu, the dock and the panels find them.
import { OffworkClock } from './day-offwork.js';
import { RelaxGuide } from './day-relax.js';
import { AmbientSound } from './day-ambient.js';
import { BirthdayParty } from './day-birthday.js';

/** Builds the four features and starts their start-up checks and timers. */
export function startDayRhythm(app) {
  const day = {
    offwork: new OffworkClock(app),
    relax: new RelaxGuide(app),
    ambient: new AmbientSound(app),
    birthday: new BirthdayParty(app),
  };
  for (const part of Object.values(day)) part.build();
  day.offwork.start();
  day.birthday.check();
  return day;
}
