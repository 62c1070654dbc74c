#!/bin/sh
# scripts/install and scripts/uninstall without root, in a throwaway home whose path has a space:
# the files land under ~/.local (or $XDG_DATA_HOME) and nowhere else, the menu entry starts that
# program, and the uninstall leaves no file behind, the settings switch's autostart entry included.
set -eu
source_dir="$1"
build="$2"
work="$3"
fail() { echo "user install ($case): $*" >&2; exit 1; }

for case in default xdg-data-home; do
  rm -rf "$work"
  home="$work/home of tester"
  mkdir -p "$home"
  data="$home/.local/share"
  [ "$case" = xdg-data-home ] && data="$home/data"
  # A clean environment: the home, and the data folder when this case names one.
  as_user() {
    if [ "$case" = xdg-data-home ]; then
      env -i PATH="$PATH" HOME="$home" TAFU_BUILD_DIR="$build" XDG_DATA_HOME="$data" "$@"
    else
      env -i PATH="$PATH" HOME="$home" TAFU_BUILD_DIR="$build" "$@"
    fi
  }
  as_user "$source_dir/scripts/install" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; fail "install failed"; }

  (cd "$home" && find . -type f | sort) >"$work/files"
  rel=".${data#"$home"}"
  {
    echo "./.local/bin/tafu-pet"
    echo "./.local/share/tafu-pet/icons/tafu-pet.svg"
    echo "./.local/lib/tafu-pet/web-extensions/libtafu_page_process.so"
    echo "./.local/share/doc/tafu-pet/copyright"
    echo "./.local/share/doc/tafu-pet/licenses/ical.js.LICENSE"
    echo "./.local/share/doc/tafu-pet/licenses/lucide.LICENSE"
    echo "$rel/applications/com.harbornine.tafupet.desktop"
    for size in 128x128 16x16 24x24 256x256 32x32 48x48 64x64; do echo "$rel/icons/hicolor/$size/apps/tafu-pet.png"; done
    echo "$rel/icons/hicolor/scalable/apps/tafu-pet.svg"
  } | sort >"$work/expected"
  diff -u "$work/expected" "$work/files" || fail "unexpected files"

  entry="$data/applications/com.harbornine.tafupet.desktop"
  # The entry and each of its actions start this user's program, the actions with their item.
  grep '^Exec=' "$entry" >"$work/exec-lines"
  {
    echo "Exec=\"$home/.local/bin/tafu-pet\""
    for action in toggle open-settings quit; do echo "Exec=\"$home/.local/bin/tafu-pet\" --action=$action"; done
  } >"$work/exec-expected"
  diff -u "$work/exec-expected" "$work/exec-lines" || fail "the menu entry starts something else"
  desktop-file-validate "$entry" || fail "the installed menu entry is invalid"
  "$home/.local/bin/tafu-pet" --version | grep -q '^tafu-pet ' || fail "the installed program does not run"

  # What the settings switch writes when the pet starts with the desktop.
  mkdir -p "$home/.config/autostart"
  printf '[Desktop Entry]\nType=Application\nName=Tafu\nExec="%s"\n' "$home/.local/bin/tafu-pet" \
    >"$home/.config/autostart/com.harbornine.tafupet.desktop"
  as_user "$source_dir/scripts/uninstall" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; fail "uninstall failed"; }
  left=$(cd "$home" && find . -type f)
  [ -z "$left" ] || fail "files left behind: $left"
done
rm -rf "$work"
echo "user install: ok"
