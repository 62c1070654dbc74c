// Ambient sound: three programs of the engine's synthesizer, chosen by chip in the assistant panel.
// The choice is off at every start; only the volume is kept.

export const AMBIENT_NAMES = { lofi_rain: '电钢 Lo-Fi', lofi_cafe: '午后爵士 Lo-Fi', underwater: '深海泡泡氛围' };
const DEFAULT_VOLUME = 0.45;

export class AmbientSound {
  constructor(app) {
    this.app = app;
    this.active = 'off';
  }

  el(id) {
    return this.app.doc.getElementById(id);
  }

  get sound() {
    return this.app.pet.sound || null;
  }

  build() {
    const { state } = this.app;
    const chips = this.el('ambient-chips');
    if (chips) {
      chips.addEventListener('click', (event) => {
        const chip = event.target instanceof Element ? event.target.closest('[data-ambient]') : null;
        if (chip) this.choose(chip.dataset.ambient);
      });
    }
    const slider = this.el('ambient-vol-slider');
    if (slider) {
      slider.value = String(Math.round(Number(state.ambientVolume) * 100));
      slider.addEventListener('input', () => this.setVolume(parseInt(slider.value, 10) / 100));
    }
    this.syncControls();
    Object.assign(this.app.features, {
      setAmbientNoise: (type) => this.choose(type),
      openAmbientInAssistant: () => this.openInAssistant(),
      stopAmbientNoise: () => this.choose('off'),
      isAmbientPlaying: () => this.active !== 'off',
    });
  }

  /** A chip: the "off" chip or the playing program stops the sound; another program starts. */
  choose(type) {
    const sound = this.sound;
    if (type === 'off' || !AMBIENT_NAMES[type] || type === this.active) {
      if (sound && typeof sound.stopAmbient === 'function') sound.stopAmbient();
      this.active = 'off';
    } else {
      const volume = Number(this.app.state.ambientVolume) || DEFAULT_VOLUME;
      if (sound && typeof sound.startAmbient === 'function') sound.startAmbient(type, volume);
      this.active = type;
      this.app.say(`已开启${AMBIENT_NAMES[type]}，戴上耳机干活或发呆都很舒服～`, 2800, { force: true });
    }
    this.syncControls();
  }

  setVolume(volume) {
    if (!Number.isFinite(volume)) return;
    this.app.state.ambientVolume = volume;
    const sound = this.sound;
    if (sound && typeof sound.setAmbientVolume === 'function') sound.setAmbientVolume(volume);
    this.app.saveState();
  }

  /** Lights the playing chip, and the dock's noise button while anything plays. */
  syncControls() {
    const chips = this.el('ambient-chips');
    if (chips) {
      for (const chip of chips.querySelectorAll('[data-ambient]')) {
        chip.classList.toggle('active', chip.dataset.ambient === this.active);
      }
    }
    const dock = this.el('btn-dock-noise');
    if (dock) dock.classList.toggle('active', this.active !== 'off');
  }

  /** Opens the assistant panel at the ambient section. */
  openInAssistant() {
    const { app } = this;
    if (!app.panels.isOpen('panel-assistant')) app.togglePanel('panel-assistant');
    const details = this.el('ambient-details');
    if (!details) return;
    details.open = true;
    if (typeof details.scrollIntoView === 'function') details.scrollIntoView({ behavior: 'smooth', block: 'nearest' });
  }
}
