// What the pet's own initiatives look at before they speak up: when the user last pressed a key or
// the pointer on the page, and whether the pet is busy with something the user chose.

/** The page's record of the user's last interaction, made at first use (the page's start counts). */
export function watchOf(app) {
  if (!app.proactiveWatch) {
    const now = app.clock.now();
    app.proactiveWatch = { lastInteraction: now, lastTick: now };
  }
  return app.proactiveWatch;
}

/** Records every pointer press and key press that reaches the page, before anything else sees it. */
export function watchActivity(app) {
  const watch = watchOf(app);
  const doc = app.doc;
  if (!doc || typeof doc.addEventListener !== 'function') return;
  const seen = () => {
    watch.lastInteraction = app.clock.now();
  };
  doc.addEventListener('pointerdown', seen, true);
  doc.addEventListener('keydown', seen, true);
}

/** How long ago the user last pressed something, in ms. */
export function idleFor(app) {
  return app.clock.now() - watchOf(app).lastInteraction;
}

/** Whether a panel is open, the jump-rope game runs or the pet is being dragged. */
export function petOccupied(app) {
  const pet = app.pet || {};
  const panelOpen = !!(app.panels && typeof app.panels.anyPanelOpen === 'function' && app.panels.anyPanelOpen());
  return panelOpen || !!(pet.jr && pet.jr.active) || !!pet.isDragging;
}
