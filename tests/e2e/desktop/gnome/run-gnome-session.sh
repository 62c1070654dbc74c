#!/usr/bin/env bash
# Runs a command beside a headless GNOME desktop: gnome-shell as a Wayland compositor with one
# virtual monitor and XWayland, on buses of its own (a private system bus, which the shell wants,
# and its session bus), with pipewire for the screen cast that absolute pointer motion needs, inside
# the session of ../run-session.sh (bus, keyring, sound). The command sees WAYLAND_DISPLAY (the
# socket's full path), DISPLAY (XWayland), TAFU_GNOME_BUS (the shell's session bus),
# TAFU_GNOME_INPUT (the pointer and keyboard program, see remote-desktop.py) and
# TAFU_GNOME_SCREENSHOT (see screenshot.py). Where the shell cannot start, it runs the command all
# the same with TAFU_GNOME_SKIP set to the reason, so that the tests skip saying why.
# gnome-shell refuses to run as root: as root it runs as the ordinary user tafu-gnome (made if absent).
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
session=$(mktemp -d)
pids=()
cleanup() {
  # The shell first: it takes XWayland and its sockets down with it. Whatever is left after 5 s is killed.
  local pid waited
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for waited in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$session"
}
trap cleanup EXIT

# A bus that lets in every local user: the tests' tools may run as another user than the shell.
bus_config() {
  cat <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
}

start_gnome() {
  local tool
  for tool in gnome-shell Xwayland pipewire dbus-daemon xhost; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; return 1; }
  done
  /usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null ||
    { echo "python3-gi with GTK 3 is not installed"; return 1; }
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    id tafu-gnome >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin tafu-gnome ||
      { echo "cannot make the user tafu-gnome"; return 1; }
    as_user=(setpriv --reuid=tafu-gnome --regid=tafu-gnome --init-groups)
  fi
  # Mutter puts XWayland's sockets here and insists on the usual world-writable, sticky folder; made
  # by the shell itself under its umask it would not be.
  [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
  chmod 711 "$session"
  mkdir -p "$session/runtime" "$session/home/.config/glib-2.0/settings" "$session/home/.local/share/gnome-shell"
  chmod 700 "$session/runtime"
  # Told once already that there is no screen lock without GDM: no notification covers the screen.
  touch "$session/home/.local/share/gnome-shell/lock-warning-shown"
  # No animations, no screen blanking or lock: the tests look at a still, awake screen.
  cat >"$session/home/.config/glib-2.0/settings/keyfile" <<SETTINGS
[org/gnome/desktop/interface]
enable-animations=false
[org/gnome/desktop/session]
idle-delay=uint32 0
[org/gnome/desktop/screensaver]
lock-enabled=false
SETTINGS
  bus_config system "$session/system-bus" >"$session/system-bus.conf"
  bus_config session "$session/session-bus" >"$session/session-bus.conf"
  [ "$(id -u)" -ne 0 ] || chown -R tafu-gnome: "$session"
  local env=(env -i PATH=/usr/bin:/bin HOME="$session/home" XDG_RUNTIME_DIR="$session/runtime"
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$session/system-bus" DBUS_SESSION_BUS_ADDRESS="unix:path=$session/session-bus"
    GSETTINGS_BACKEND=keyfile XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME)
  local bus
  for bus in system session; do
    "${as_user[@]}" dbus-daemon --config-file="$session/$bus-bus.conf" --nofork >"$session/$bus-bus.log" 2>&1 &
    pids=("$!" "${pids[@]}")
  done
  local waited
  for waited in $(seq 100); do
    [ -S "$session/session-bus" ] && [ -S "$session/system-bus" ] && break
    sleep 0.1
  done
  [ -S "$session/system-bus" ] && [ -S "$session/session-bus" ] || { echo "the buses did not start within 10 s"; return 1; }
  "${as_user[@]}" "${env[@]}" pipewire >"$session/pipewire.log" 2>&1 &
  pids=("$!" "${pids[@]}")
  for waited in $(seq 100); do
    [ -S "$session/runtime/pipewire-0" ] && break
    sleep 0.1
  done
  [ -S "$session/runtime/pipewire-0" ] || { echo "pipewire did not start within 10 s"; return 1; }
  "${as_user[@]}" "${env[@]}" gnome-shell --headless --wayland --virtual-monitor 1280x800 >"$session/shell.log" 2>&1 &
  local shell_pid=$!
  pids=("$shell_pid" "${pids[@]}")
  # The shell names XWayland's display in its log; it is up once the shell says it has started.
  for waited in $(seq 300); do
    grep -q '^GNOME Shell-Message: .*GNOME Shell started' "$session/shell.log" && break
    kill -0 "$shell_pid" 2>/dev/null ||
      { echo "gnome-shell exited: $(grep -m 3 -E 'ERROR|error' "$session/shell.log" | tr '\n' ' ')"; return 1; }
    sleep 0.1
  done
  grep -q 'GNOME Shell started' "$session/shell.log" || { echo "gnome-shell did not start within 30 s"; return 1; }
  local display
  display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$session/shell.log" | head -n 1)
  [ -n "$display" ] || { echo "gnome-shell started no XWayland"; return 1; }
  [ -S "$session/runtime/wayland-0" ] || { echo "gnome-shell made no Wayland socket"; return 1; }
  export WAYLAND_DISPLAY=$session/runtime/wayland-0 DISPLAY=$display
  export TAFU_GNOME_BUS=unix:path=$session/session-bus
  # XWayland lets in only its own user's clients (by its cookie): let in the other local ones too
  # (the clients under test, the host and its web process, which runs in a sandbox without root's
  # rights, so the socket must be writable for all).
  local cookie
  cookie=$(compgen -G "$session/runtime/.mutter-Xwaylandauth.*" | head -n 1) || { echo "no XWayland cookie"; return 1; }
  chmod a+rw "/tmp/.X11-unix/X${DISPLAY#:}" 2>/dev/null || true
  "${as_user[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XAUTHORITY="$cookie" xhost +local: >/dev/null ||
    { echo "cannot let $(id -un) into XWayland"; return 1; }
  # The shell opens its overview at start: close it, so that windows show as on a working desktop.
  local shell=(gdbus call --address "$TAFU_GNOME_BUS" -d org.gnome.Shell -o /org/gnome/Shell -m org.freedesktop.DBus.Properties)
  "${shell[@]}".Set org.gnome.Shell OverviewActive '<false>' >/dev/null || { echo "cannot close the overview"; return 1; }
  for waited in $(seq 100); do
    [ "$("${shell[@]}".Get org.gnome.Shell OverviewActive)" = "(<false>,)" ] && break
    sleep 0.1
  done
  [ "$("${shell[@]}".Get org.gnome.Shell OverviewActive)" = "(<false>,)" ] || { echo "the overview stays open"; return 1; }
  export TAFU_GNOME_INPUT=$here/remote-desktop.py TAFU_GNOME_SCREENSHOT=$here/screenshot.py
}

started=$(date +%s%N)
if start_gnome >"$session/reason"; then
  echo "run-gnome-session: gnome-shell on $DISPLAY after $((($(date +%s%N) - started) / 1000000)) ms" >&2
else
  export TAFU_GNOME_SKIP=$(cat "$session/reason")
  echo "run-gnome-session: ${TAFU_GNOME_SKIP:=gnome-shell cannot start}; the GNOME tests are skipped" >&2
fi
status=0
"$here/../run-session.sh" "$@" || status=$?
exit $status
