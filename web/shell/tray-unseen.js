// When no tray host shows the pet's icon (GNOME Shell without its AppIndicator extension, a bare
// window manager), the host says so once a little after the start: the pet tells the user where its
// menu is instead.

export const TRAY_UNSEEN_LINE =
  '桌面上没有系统托盘，看不到塔芙的托盘图标；右键点塔芙就能打开菜单哦～（GNOME 可以装 AppIndicator 扩展来显示托盘）';

/** Subscribes `app` to the host's word that its tray icon shows nowhere. */
export function watchTrayUnseen(app) {
  const bridge = app.bridge;
  if (!bridge || typeof bridge.onTrayUnseen !== 'function') return;
  bridge.onTrayUnseen(() => {
    if (typeof app.say === 'function') app.say(TRAY_UNSEEN_LINE, 9000, { force: true });
  });
}
