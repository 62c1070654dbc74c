// What the pet cannot do on the user's desktop, said once in the settings panel's behaviour section.
// The host names how its window meets the desktop (`platform_info`'s path): natively as a Wayland
// layer surface it sees the cursor only over the pet and no window's place at all; through XWayland
// it sees only X11 windows, their keys and the cursor over them. On X11 everything works.

export const LAYER_SHELL_NOTE =
  'Wayland 桌面下有几件事做不到：光标离开塔芙后，她的眼睛不再跟着看；她不能趴在窗口上；只有在 X11 程序里打字时她才会陪你打字。';
export const XWAYLAND_NOTE =
  'Wayland 桌面下塔芙经由 XWayland 运行，有几件事做不到：光标在原生 Wayland 窗口上时，她的眼睛不再跟着看；她不能趴在原生 Wayland 窗口上，也不能陪你在其中打字；紧贴塔芙和面板边缘几个像素内的点击由她接住，到不了下面的窗口。';

/** The note for the host's platform info, or null when there is nothing to say. */
export function platformNote(info) {
  if (!info) return null;
  if (info.path === 'xwayland') return XWAYLAND_NOTE;
  if (info.path === 'layer-shell') return LAYER_SHELL_NOTE;
  // A host that names only its session runs natively on Wayland.
  return !info.path && info.session === 'wayland' ? LAYER_SHELL_NOTE : null;
}

/** Shows the note in `#behaviour-platform-note` where the document has one; returns the note. */
export function showPlatformNote(doc, info) {
  const note = platformNote(info);
  const el = doc && doc.getElementById('behaviour-platform-note');
  if (el) {
    el.textContent = note || '';
    el.classList.toggle('hidden', !note);
  }
  return note;
}
