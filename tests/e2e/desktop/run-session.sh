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
dbus-run-session -- bash -c '
  echo -n tafu-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  "$@"' session "$@"
