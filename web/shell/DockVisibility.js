import { syncUiPause } from './ui-pause.js';

const DOCK_HIDE_DELAY_MS = 360;

/**
 * When the dock shows: while a panel is open, or (with the hover-dock setting) while the pointer is on
 * the pet or on the dock itself. It hides a moment after the last reason goes, so the pointer can
 * cross the gap between the pet and the dock.
 */
export class DockVisibility {
  constructor(app) {
    this.app = app;
    this.pointerOverDock = false;
    this.hideTimer = null;
  }

  petHovered() {
    return !!(this.app.pet && this.app.pet.isHovered);
  }

  /** Re-evaluates the UI pause and the dock. */
  update() {
    const { app } = this;
    syncUiPause(app);
    const dock = app.doc.getElementById('dock-bar');
    if (!dock) return;
    if (this.hideTimer !== null) {
      app.clock.clearTimeout(this.hideTimer);
      this.hideTimer = null;
    }
    // A game has the dock out of the way for as long as it runs, whatever the pointer does.
    if (app.pet && app.pet.jr && app.pet.jr.active) {
      dock.classList.remove('visible');
      return;
    }
    if (app.panels.anyPanelOpen() || (app.state.hoverMenu && (this.petHovered() || this.pointerOverDock))) {
      dock.classList.add('visible');
      return;
    }
    this.hideTimer = app.clock.setTimeout(() => {
      this.hideTimer = null;
      if (!this.petHovered() && !this.pointerOverDock) dock.classList.remove('visible');
    }, DOCK_HIDE_DELAY_MS);
  }
}
