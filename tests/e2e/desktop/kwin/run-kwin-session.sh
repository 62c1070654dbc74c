#!/usr/bin/env bash
# Runs a command beside a headless KDE Plasma desktop: KWin (kwin_wayland on a virtual output, with
# XWayland) with a panel along the bottom edge, inside the session of ../run-session.sh (bus, keyring,
# sound). KWin has no input devices: the command drives pointer and keyboard through KWin's fake input.
# The command sees WAYLAND_DISPLAY (the socket's full path), DISPLAY (XWayland), and
#   TAFU_KWIN_INPUT       the input program (fake-input.c)
#   TAFU_KWIN_SCREENSHOT  the screenshot program (kwin-screenshot.py: a PNG on standard output)
#   TAFU_KWIN_SCREEN      the output's size, WIDTHxHEIGHT
#   TAFU_KWIN_PANEL       the panel's height and colour, "HEIGHT #RRGGBB"
# Where KWin cannot start, it runs the command all the same with TAFU_KWIN_SKIP set to the reason, so
# that the tests skip saying why. KWin refuses to run as root: as root it runs KWin as the ordinary user
# tafu-kwin (made if absent).
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
session=$(mktemp -d)
width=1280 height=800 panel_height=44 panel_colour='#2e8b57'
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$session"
}
trap cleanup EXIT

# Waits up to 10 s for a line on the file $1 of a child $2 whose log is $3.
wait_for_file() {
  local waited
  for waited in $(seq 100); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || { echo "$(tail -n 3 "$3" | tr '\n' ' ')"; return 1; }
    sleep 0.1
  done
  echo "nothing after 10 s"
  return 1
}

# Writes the program $1 that runs the rest of the arguments as KWin's user in KWin's environment, with
# the program's own arguments added.
write_tool() {
  local tool=$1
  shift
  { echo '#!/bin/sh'; printf 'exec'; printf ' %q' "$@"; echo ' "$@"'; } >"$tool"
  chmod 755 "$tool"
}

start_kwin() {
  local tool
  for tool in kwin_wayland Xwayland wayland-scanner dbus-daemon xhost; do
    command -v $tool >/dev/null || { echo "$tool is not installed"; return 1; }
  done
  local protocol=/usr/share/plasma-wayland-protocols/fake-input.xml
  [ -f "$protocol" ] || { echo "plasma-wayland-protocols is not installed"; return 1; }
  /usr/bin/python3 -c "import gi; gi.require_version('GtkLayerShell', '0.1')" 2>/dev/null ||
    { echo "gir1.2-gtklayershell-0.1 is not installed"; return 1; }
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    id tafu-kwin >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin tafu-kwin ||
      { echo "cannot make the user tafu-kwin"; return 1; }
    as_user=(setpriv --reuid=tafu-kwin --regid=tafu-kwin --init-groups)
  fi
  chmod 711 "$session"
  mkdir -p "$session/runtime" "$session/bin" "$session/home/.config"
  chmod 700 "$session/runtime"
  chmod 755 "$session/bin"
  # kwin_wayland carries the file capability cap_sys_resource, which a container may not grant (the
  # program then cannot even start): a copy has none. It must keep its name, or KWin's own Qt
  # platform plugin refuses to load.
  cp /usr/bin/kwin_wayland "$session/bin/kwin_wayland"
  # Run by KWin once XWayland is up: writes out the display it chose.
  printf '#!/bin/sh\necho "$DISPLAY" >"$XDG_RUNTIME_DIR/display"\n' >"$session/bin/started"
  chmod 755 "$session/bin/started"
  # No screen locker: it would stop painting the output after some idle minutes.
  printf '[Daemon]\nAutolock=false\nLockOnResume=false\n' >"$session/home/.config/kscreenlockerrc"
  # The test window beneath the pet has no frame, so that its coordinates are the work area's.
  cat >"$session/home/.config/kwinrulesrc" <<'RULES'
[General]
count=1
rules=1

[1]
Description=the test window beneath the pet
noborder=true
noborderrule=2
title=tafu-kwin-below
titlematch=1
RULES
  [ ${#as_user[@]} -eq 0 ] || chown -R tafu-kwin: "$session/runtime" "$session/home"
  local bus=unix:path=$session/runtime/bus
  local in_kwin=("${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$session/home" XDG_RUNTIME_DIR="$session/runtime"
    DBUS_SESSION_BUS_ADDRESS="$bus")
  # KWin's own session bus, which its screenshot service is on.
  "${in_kwin[@]}" dbus-daemon --session --address="$bus" --nofork >"$session/bus.log" 2>&1 &
  pids+=($!)
  local waited
  for waited in $(seq 100); do [ -S "$session/runtime/bus" ] && break; sleep 0.1; done
  [ -S "$session/runtime/bus" ] || { echo "the session bus for KWin did not start"; return 1; }
  local started_ns=$(date +%s%N)
  "${in_kwin[@]}" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    "$session/bin/kwin_wayland" --virtual --width $width --height $height --xwayland --socket wayland-tafu \
    --no-lockscreen --no-global-shortcuts --no-kactivities "$session/bin/started" >"$session/kwin.log" 2>&1 &
  pids+=($!)
  wait_for_file "$session/runtime/display" $! "$session/kwin.log" >"$session/why" ||
    { echo "KWin did not start: $(cat "$session/why")"; return 1; }
  echo "run-kwin-session: KWin and XWayland started in $((($(date +%s%N) - started_ns) / 1000000)) ms" >&2
  export WAYLAND_DISPLAY=$session/runtime/wayland-tafu DISPLAY=$(cat "$session/runtime/display")
  in_kwin+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
  # XWayland lets in only its own user: let in the other local ones too (the clients under test, the
  # host and its web process, which runs in a sandbox without root's rights, so the socket must be
  # writable for all).
  if [ ${#as_user[@]} -gt 0 ]; then
    chmod a+rw "/tmp/.X11-unix/X${DISPLAY#:}" &&
      "${as_user[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" xhost +local: >/dev/null ||
      { echo "cannot let $(id -un) into XWayland"; return 1; }
  fi
  # The input client, built from the protocol's description. KWin hands its restricted protocols (fake
  # input among them) only to clients whose program it can see, which are those of its own user.
  local build=$session/input
  mkdir -p "$build"
  wayland-scanner client-header "$protocol" "$build/fake-input-protocol.h" &&
    wayland-scanner private-code "$protocol" "$build/fake-input-protocol.c" &&
    cc -O2 -I"$build" -o "$build/fake-input" "$here/fake-input.c" "$build/fake-input-protocol.c" \
      $(pkg-config --cflags --libs wayland-client) || { echo "cannot build the fake-input client"; return 1; }
  chmod -R a+rX "$build"
  write_tool "$session/bin/input" "${in_kwin[@]}" "$build/fake-input"
  write_tool "$session/bin/screenshot" "${in_kwin[@]}" /usr/bin/python3 "$here/kwin-screenshot.py"
  # The panel, which reserves the bottom edge: the work area is the output less its height.
  "${in_kwin[@]}" GDK_BACKEND=wayland NO_AT_BRIDGE=1 /usr/bin/python3 "$here/panel.py" $panel_height "$panel_colour" \
    >"$session/panel.out" 2>"$session/panel.log" &
  pids+=($!)
  wait_for_file "$session/panel.out" $! "$session/panel.log" >"$session/why" ||
    { echo "the panel did not start: $(cat "$session/why")"; return 1; }
  export TAFU_KWIN_INPUT=$session/bin/input TAFU_KWIN_SCREENSHOT=$session/bin/screenshot
  export TAFU_KWIN_SCREEN=${width}x$height TAFU_KWIN_PANEL="$panel_height $panel_colour"
}

if ! start_kwin >"$session/reason"; then
  export TAFU_KWIN_SKIP=$(cat "$session/reason")
  echo "run-kwin-session: ${TAFU_KWIN_SKIP:=KWin cannot start}; the KWin tests are skipped" >&2
fi
status=0
"$here/../run-session.sh" "$@" || status=$?
exit $status
