#!/bin/sh
# The self-extracting installer's own step, run in its unpacked folder: wait until the pet that
# started it has ended, replace the per-user install with the files in payload/, start the new pet.
# "/S" (how the pet's self-update starts it): unattended, nothing is asked or shown.
set -eu
quiet=0
[ "${1:-}" = "/S" ] && quiet=1
say() { [ "$quiet" = 1 ] || echo "$@"; }
[ -n "${HOME:-}" ] || { echo "tafu-pet setup: HOME is not set" >&2; exit 1; }
program="$HOME/.local/bin/tafu-pet"

# Is a pet of this install still running? Either a process runs its program (-ef compares the
# files themselves, without a process per entry) or one still holds the session's single-instance name.
running() {
  for exe in /proc/[0-9]*/exe; do
    [ "$exe" -ef "$program" ] && return 0
  done
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v gdbus >/dev/null 2>&1; then
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner com.harbornine.tafupet 2>/dev/null | grep -q true && return 0
  fi
  return 1
}

say "塔芙 setup: waiting for the running pet to close…"
tries=0
while running; do
  tries=$((tries + 1))
  [ "$tries" -le 300 ] || { echo "tafu-pet setup: the running pet did not close" >&2; exit 1; }
  sleep 0.1
done

./install --from payload >/dev/null
say "塔芙 setup: installed as $program"
# Started on its own, outside this installer's folder, which is removed when this script ends.
cd "$HOME"
setsid "$program" </dev/null >/dev/null 2>&1 &
