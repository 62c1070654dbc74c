#!/usr/bin/env bash
# Runs a command in a private session bus with an unlocked Secret Service keyring and a throwaway
# home, as the desktop tests need: secrets then go to a real keyring that nothing else shares.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
session_home=$(mktemp -d)
trap 'rm -rf "$session_home"' EXIT
export HOME=$session_home
export XDG_DATA_HOME=$session_home/.local/share XDG_CACHE_HOME=$session_home/.cache
export XDG_CONFIG_HOME=$session_home/.config XDG_RUNTIME_DIR=$session_home/runtime
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A sound server with a silent microphone, so that capture works without sound hardware.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr --log-level=error \
  --load="module-native-protocol-unix" --load="module-null-sink sink_name=tafu_speaker" \
  --load="module-null-source source_name=tafu_microphone" 2>/dev/null &
pulse_pid=$!
trap 'kill $pulse_pid 2>/dev/null; rm -rf "$session_home"' EXIT
dbus-run-session -- bash -c '
  echo -n tafu-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  "$@"' session "$@"
