// The wardrobe panel: item chips by section, one-click presets, the random and clear buttons, and the
// daily random outfit. What is worn is the engine's accessory map; every change lights the chips anew
// and saves the record, which takes the map as it is.
import {
  WARDROBE_SECTIONS,
  OUTFIT_PRESETS,
  toggleItem,
  wearPreset,
  wearRandomOutfit,
  clearOutfit,
  wearDailyOutfit,
  dailyOutfitDue,
} from './wardrobe.js';
import { localDateString } from './state.js';
import { LINES } from './lines.js';

const ITEM_LINE_MS = 3200;
const PRESET_LINE_MS = 3600;
const RANDOM_LINE_MS = 3200;
const CLEAR_LINE_MS = 2600;
const DAILY_CHECK_DELAY_MS = 1200;

export class WardrobePanel {
  /** @param {object} app the shell's shared context (doc, pet, state, saveState, say, clock, random, features) */
  constructor(app) {
    this.app = app;
    this.doc = app.doc;
  }

  get acc() {
    const pet = this.app.pet;
    if (!pet.accessories || typeof pet.accessories !== 'object') {
      pet.accessories = {};
      // The record saves the live map: it must be this one.
      if (this.app.store) this.app.store.liveAccessories = pet.accessories;
    }
    return pet.accessories;
  }

  /** Fills the panel (unless its markup is already there), wires its controls and names its operations. */
  build() {
    const panel = this.doc.getElementById('panel-wardrobe');
    const body = panel && panel.querySelector('.panel-body');
    if (body && body.children.length === 0) this.render(body);
    if (panel) panel.addEventListener('click', (event) => this.onClick(event));

    // The daily switch sits in the settings panel, which may fill itself later: listen at the document.
    const daily = this.doc.getElementById('chk-daily-outfit');
    if (daily) daily.checked = !!this.app.state.dailyRandomOutfit;
    this.doc.addEventListener('change', (event) => {
      const target = event.target;
      if (target && target.id === 'chk-daily-outfit') this.setDailyRandomOutfit(!!target.checked);
    });

    Object.assign(this.app.features, {
      syncWardrobeUI: () => this.syncWardrobeUI(),
      applyOutfitPreset: (name) => this.applyPreset(name),
      randomOutfit: () => this.randomOutfit(),
      clearOutfit: () => this.clearOutfit(),
      applyDailyRandomOutfit: (announce) => this.applyDailyRandomOutfit(announce),
      maybeRunDailyRandomOutfit: () => this.maybeRunDailyRandomOutfit(),
      setDailyRandomOutfit: (on) => this.setDailyRandomOutfit(on),
    });
  }

  /** Lights the chips for what is worn and decides the day's outfit shortly after start. */
  start() {
    this.syncWardrobeUI();
    this.app.clock.setTimeout(() => this.maybeRunDailyRandomOutfit(), DAILY_CHECK_DELAY_MS);
  }

  render(body) {
    const doc = this.doc;
    const section = (title) => {
      const details = doc.createElement('details');
      details.className = 'panel-section';
      details.open = true;
      const summary = doc.createElement('summary');
      summary.textContent = title;
      const row = doc.createElement('div');
      row.className = 'chip-row';
      details.append(summary, row);
      body.appendChild(details);
      return { details, row };
    };
    const chip = (row, className, label) => {
      const button = doc.createElement('button');
      button.type = 'button';
      button.className = className;
      button.textContent = label;
      row.appendChild(button);
      return button;
    };

    const presets = section('一键套装');
    for (const [name, preset] of Object.entries(OUTFIT_PRESETS)) {
      chip(presets.row, 'chip preset-chip', preset.label).dataset.preset = name;
    }
    const buttons = doc.createElement('div');
    buttons.className = 'wardrobe-actions';
    for (const [id, label] of [
      ['btn-random-outfit', '随机搭配'],
      ['btn-clear-outfit', '清空穿搭'],
    ]) {
      chip(buttons, 'btn-secondary btn-small', label).id = id;
    }
    presets.details.appendChild(buttons);

    for (const { title, items } of WARDROBE_SECTIONS) {
      const { row } = section(title);
      for (const [key, label] of items) chip(row, 'chip item-chip', label).dataset.acc = key;
    }
  }

  onClick(event) {
    const target = event.target instanceof this.app.win.Element ? event.target : null;
    const control = target && target.closest('[data-acc], [data-preset], #btn-random-outfit, #btn-clear-outfit');
    if (!control) return;
    if (control.dataset.acc) this.toggleItem(control.dataset.acc);
    else if (control.dataset.preset) this.applyPreset(control.dataset.preset);
    else if (control.id === 'btn-random-outfit') this.randomOutfit();
    else this.clearOutfit();
  }

  /** Lights every item chip whose item is worn and unlights the others. */
  syncWardrobeUI() {
    const acc = this.acc;
    for (const chip of this.doc.querySelectorAll('.item-chip[data-acc]')) {
      const on = !!acc[chip.dataset.acc];
      chip.classList.toggle('active', on);
      chip.setAttribute('aria-pressed', String(on));
    }
  }

  changed() {
    this.syncWardrobeUI();
    this.app.saveState();
  }

  line(key) {
    const table = this.app.dialogues().accessories;
    return table && typeof table === 'object' ? table[key] : undefined;
  }

  /** An item chip: on or off; calm, with the item's line and no jump. */
  toggleItem(key) {
    const { pet } = this.app;
    const worn = toggleItem(this.acc, key);
    // Without the robe there is no tea ceremony.
    if (key === 'monkRobe' && !worn && pet.mode === 'zen') pet.setMode('walk');
    this.changed();
    if (worn) this.app.say(this.line(key), ITEM_LINE_MS);
  }

  /** A preset chip: that outfit alone, its pose if it has one, a jump and its line. */
  applyPreset(name) {
    const { pet } = this.app;
    const preset = wearPreset(this.acc, name);
    if (!preset) return;
    if (preset.mode) pet.setMode(preset.mode);
    this.changed();
    pet.triggerJump();
    this.app.say(preset.line, PRESET_LINE_MS, { force: true });
  }

  randomOutfit() {
    wearRandomOutfit(this.acc, this.app.random);
    this.changed();
    this.app.say(this.line('randomOutfit'), RANDOM_LINE_MS);
  }

  clearOutfit() {
    clearOutfit(this.acc);
    this.changed();
    this.app.say(this.line('clearOutfit'), CLEAR_LINE_MS);
  }

  today() {
    return localDateString(this.app.clock.now());
  }

  /** The day's outfit, remembered as today's; announced with a jump when asked. */
  applyDailyRandomOutfit(announce) {
    wearDailyOutfit(this.acc, this.app.random);
    this.app.state.lastRandomOutfitDate = this.today();
    this.changed();
    if (announce) {
      this.app.pet.triggerJump();
      this.app.sayLine(LINES.dailyOutfitOn);
    }
  }

  /** At start: the day's outfit, silently, unless one was already dressed today. */
  maybeRunDailyRandomOutfit() {
    if (dailyOutfitDue(this.app.state, this.today())) this.applyDailyRandomOutfit(false);
  }

  /** The daily switch: on dresses today's outfit at once; off keeps what is worn. */
  setDailyRandomOutfit(on) {
    const { state } = this.app;
    state.dailyRandomOutfit = !!on;
    const daily = this.doc.getElementById('chk-daily-outfit');
    if (daily) daily.checked = state.dailyRandomOutfit;
    this.app.saveState();
    if (state.dailyRandomOutfit) this.applyDailyRandomOutfit(true);
    else this.app.sayLine(LINES.dailyOutfitOff);
  }
}
