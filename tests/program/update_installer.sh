#!/bin/sh
# The self-extracting update installer, run with "/S" as the pet's self-update runs it: it waits
# for the running per-user pet to end, replaces the per-user install and starts the new program.
# The "new version" is a small script that notes its start; the "old pet" a copy of sleep.
set -eu
source_dir="$1"
build="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work"
fail() { echo "update installer: $*" >&2; exit 1; }

payload="$work/payload"
mkdir -p "$payload/bin" "$payload/share/applications" "$payload/share/tafu-pet/icons" \
  "$payload/share/icons/hicolor/scalable/apps"
printf '#!/bin/sh\necho "$@" >>"$HOME/new-version-started"\n' >"$payload/bin/tafu-pet"
chmod 755 "$payload/bin/tafu-pet"
cp "$source_dir/packaging/com.harbornine.tafupet.desktop" "$payload/share/applications/"
cp "$source_dir/src/tray/tafu-pet.svg" "$payload/share/tafu-pet/icons/"
cp "$source_dir/src/tray/tafu-pet.svg" "$payload/share/icons/hicolor/scalable/apps/"
"$source_dir/packaging/make-installer.sh" --from "$payload" "$work/setup.run"

home="$work/home"
mkdir -p "$home/.local/bin"
cp "$(command -v sleep)" "$home/.local/bin/tafu-pet"
"$home/.local/bin/tafu-pet" 2 &
old=$!
env -i PATH="$PATH" HOME="$home" TMPDIR="$work" "$work/setup.run" /S >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "the installer failed"; }
kill -0 "$old" 2>/dev/null && fail "the installer replaced the program while the old pet was running"
for _ in $(seq 50); do
  [ -f "$home/new-version-started" ] && break
  sleep 0.1
done
[ -f "$home/new-version-started" ] || fail "the new version was not started"
cmp -s "$payload/bin/tafu-pet" "$home/.local/bin/tafu-pet" || fail "the per-user program was not replaced"
grep -q "^Exec=\"$home/.local/bin/tafu-pet\"$" "$home/.local/share/applications/com.harbornine.tafupet.desktop" ||
  fail "menu entry"
[ -z "$(ls -A "$work" | grep -v -e '^payload$' -e '^home$' -e '^setup.run$' -e '^log$')" ] ||
  fail "the installer left its unpacked folder behind: $(ls "$work")"

# The release artefact of the built tree carries the real program.
"$source_dir/packaging/make-installer.sh" "$build" "$work/release.run"
"$work/release.run" --list >"$work/list"
for file in bin/tafu-pet share/doc/tafu-pet/copyright share/doc/tafu-pet/licenses/ical.js.LICENSE \
  share/doc/tafu-pet/licenses/lucide.LICENSE; do
  grep -q "\./payload/$file\$" "$work/list" || fail "the release installer lacks $file"
done
rm -rf "$work"
echo "update installer: ok"
