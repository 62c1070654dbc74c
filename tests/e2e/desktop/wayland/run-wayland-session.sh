#!/usr/bin/env bash
# Runs a command beside a headless Wayland desktop: sway with XWayland, a bar and no input devices, a
# virtual pointer and keyboard to drive it, inside the session of ../run-session.sh (bus, keyring,
# sound). The command sees WAYLAND_DISPLAY (the socket's full path), DISPLAY (XWayland), SWAYSOCK,
# TAFU_WAYLAND_POINTER and TAFU_WAYLAND_KEYBOARD (the input programs, see virtual-pointer.c and
# virtual-keyboard.c). Where sway cannot start, it runs the command all the same with
# TAFU_WAYLAND_SKIP set to the reason, so that the tests skip saying why.
# sway refuses to run as root: as root it runs sway as the ordinary user tafu-wayland (made if absent).
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
session=$(mktemp -d)
sway_pid=
cleanup() {
  [ -z "$sway_pid" ] || kill "$sway_pid" 2>/dev/null || true
  rm -rf "$session"
}
trap cleanup EXIT

start_sway() {
  command -v sway >/dev/null || { echo "sway is not installed"; return 1; }
  command -v Xwayland >/dev/null || { echo "Xwayland is not installed"; return 1; }
  command -v wayland-scanner >/dev/null || { echo "wayland-scanner is not installed"; return 1; }
  command -v grim >/dev/null || { echo "grim is not installed"; return 1; }
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    id tafu-wayland >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin tafu-wayland ||
      { echo "cannot make the user tafu-wayland"; return 1; }
    as_user=(setpriv --reuid=tafu-wayland --regid=tafu-wayland --init-groups)
    chown tafu-wayland: "$session"
  fi
  chmod 711 "$session"
  mkdir -p "$session/runtime"
  chmod 700 "$session/runtime"
  [ "$(id -u)" -ne 0 ] || chown tafu-wayland: "$session/runtime"
  # The pet's own output is 1280x720, a second one (made by a test) 1024x640 to the right of it; a
  # bar along the bottom of each reserves its strip (a layer surface with an exclusive zone); DISPLAY
  # is written out once XWayland's display is chosen.
  cat >"$session/config" <<CONFIG
xwayland enable
output HEADLESS-1 resolution 1280x720 position 0 0 background #336699 solid_color
output HEADLESS-2 resolution 1024x640 position 1280 0 background #336699 solid_color
default_border none
focus_follows_mouse no
bar {
  position bottom
  height 30
  workspace_buttons no
  tray_output none
  colors {
    background #202020
  }
}
exec sh -c 'echo "\$DISPLAY" > "\$XDG_RUNTIME_DIR/display"'
CONFIG
  chmod 644 "$session/config"
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$session" XDG_RUNTIME_DIR="$session/runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$session/config" >"$session/sway.log" 2>&1 &
  sway_pid=$!
  local waited
  for waited in $(seq 100); do
    if [ -s "$session/runtime/display" ] && compgen -G "$session/runtime/sway-ipc.*.sock" >/dev/null; then break; fi
    kill -0 "$sway_pid" 2>/dev/null || { echo "sway exited: $(tail -n 3 "$session/sway.log" | tr '\n' ' ')"; return 1; }
    sleep 0.1
  done
  [ -s "$session/runtime/display" ] || { echo "sway did not start within 10 s"; return 1; }
  local socket
  socket=$(compgen -G "$session/runtime/wayland-*" | grep -v '\.lock$' | head -n 1)
  export WAYLAND_DISPLAY=$socket DISPLAY=$(cat "$session/runtime/display")
  export SWAYSOCK=$(compgen -G "$session/runtime/sway-ipc.*.sock" | head -n 1)
  # XWayland lets in only its own user: let in the other local ones too (the clients under test, the
  # host and its web process, which runs in a sandbox without root's rights, so the socket must be
  # writable for all).
  if [ ${#as_user[@]} -gt 0 ]; then
    chmod a+rw "/tmp/.X11-unix/X${DISPLAY#:}" &&
      "${as_user[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" xhost +local: >/dev/null ||
      { echo "cannot let $(id -un) into XWayland"; return 1; }
  fi
  # The virtual pointer and keyboard clients, built from the protocols' descriptions.
  local build=$session/devices device
  mkdir -p "$build"
  for device in pointer keyboard; do
    wayland-scanner client-header "$here/virtual-$device.xml" "$build/virtual-$device-protocol.h" &&
      wayland-scanner private-code "$here/virtual-$device.xml" "$build/virtual-$device-protocol.c" &&
      cc -O2 -I"$build" -o "$build/virtual-$device" "$here/virtual-$device.c" "$build/virtual-$device-protocol.c" \
        $(pkg-config --cflags --libs wayland-client xkbcommon) || { echo "cannot build the virtual $device"; return 1; }
  done
  export TAFU_WAYLAND_POINTER=$build/virtual-pointer TAFU_WAYLAND_KEYBOARD=$build/virtual-keyboard
}

if ! start_sway >"$session/reason"; then
  export TAFU_WAYLAND_SKIP=$(cat "$session/reason")
  echo "run-wayland-session: ${TAFU_WAYLAND_SKIP:=sway cannot start}; the Wayland tests are skipped" >&2
fi
status=0
"$here/../run-session.sh" "$@" || status=$?
exit $status
