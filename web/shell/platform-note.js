// What the pet cannot do on the user's desktop, said once in the settings panel's behaviour section.
// The host names its session (`platform_info`): under Wayland the pet sees the cursor only while it is
// over the pet, and no native Wayland window's place or keystrokes at all.

export const WAYLAND_NOTE =
  'Wayland 桌面下有几件事做不到：光标离开塔芙后，她的眼睛不再跟着看；她也不能趴在原生 Wayland 窗口上，或陪你在其中打字。';

/** The note for the host's platform info, or null when there is nothing to say. */
export function platformNote(info) {
  return info && info.session === 'wayland' ? WAYLAND_NOTE : null;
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
