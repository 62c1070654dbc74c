#!/bin/sh
# Builds the Debian package from BUILD_DIR with CPack into WORK_DIR and checks it as a user's
# machine would meet it: its files, its computed dependencies, lintian, and the AppStream entry,
# menu entry and man page it carries.
set -eu
build="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
fail() { echo "debian package: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >cpack.log 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/tafu-pet_*.deb)

dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort >"$work/files"
cat >"$work/expected" <<LIST
./usr/bin/tafu-pet
./usr/lib/tafu-pet/web-extensions/libtafu_page_process.so
./usr/share/applications/com.harbornine.tafupet.desktop
./usr/share/doc/tafu-pet/changelog.gz
./usr/share/doc/tafu-pet/copyright
./usr/share/icons/hicolor/128x128/apps/tafu-pet.png
./usr/share/icons/hicolor/16x16/apps/tafu-pet.png
./usr/share/icons/hicolor/24x24/apps/tafu-pet.png
./usr/share/icons/hicolor/256x256/apps/tafu-pet.png
./usr/share/icons/hicolor/32x32/apps/tafu-pet.png
./usr/share/icons/hicolor/48x48/apps/tafu-pet.png
./usr/share/icons/hicolor/64x64/apps/tafu-pet.png
./usr/share/icons/hicolor/scalable/apps/tafu-pet.svg
./usr/share/man/man1/tafu-pet.1.gz
./usr/share/metainfo/com.harbornine.tafupet.metainfo.xml
./usr/share/tafu-pet/icons/tafu-pet.svg
LIST
diff -u "$work/expected" "$work/files" || fail "unexpected files in the package"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libwebkit2gtk-4.1-0 libgtk-3-0 libcurl4 libsecret-1-0 libc6; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
# Where the secrets go, and GNOME's tray host: named, never required.
[ "$(dpkg-deb -f "$deb" Recommends)" = "gnome-keyring | libkf5wallet-bin | keepassxc" ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
[ "$(dpkg-deb -f "$deb" Suggests)" = "gnome-shell-extension-appindicator" ] || fail "Suggests: $(dpkg-deb -f "$deb" Suggests)"

root="$work/root"
dpkg -x "$deb" "$root"
"$root/usr/bin/tafu-pet" --version | grep -q '^tafu-pet ' || fail "the packaged program does not run"
[ "$(gzip -dc "$root/usr/share/doc/tafu-pet/changelog.gz" | head -c 9)" = "tafu-pet " ] || fail "changelog"
gzip -dc "$root/usr/share/man/man1/tafu-pet.1.gz" | grep -q '^\.TH TAFU-PET 1' || fail "man page"
[ "$(head -c 8 "$root/usr/share/icons/hicolor/48x48/apps/tafu-pet.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the 48 px icon is no PNG"
desktop-file-validate "$root/usr/share/applications/com.harbornine.tafupet.desktop"
metainfo="$root/usr/share/metainfo/com.harbornine.tafupet.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "AppStream entry"; }
# Not even a pedantic note.
if grep -E '^[IWEP]:' "$work/appstream.log" >&2; then fail "AppStream notes"; fi
# Each release of the changelog, with its date and notes.
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
stamp=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Timestamp)
version=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Version)
grep -q "<release version=\"$version\" date=\"$(date -u -d "@$stamp" +%F)\">" "$metainfo" ||
  fail "the AppStream release $version is not dated as the changelog: $(grep '<release ' "$metainfo")"
grep -q '<li>' "$metainfo" || fail "the AppStream release has no notes"
for element in '<update_contact>' '<url type="bugtracker">' '<requires>' '<recommends>' '<control>pointing</control>' \
  '<control>keyboard</control>' '<display_length'; do
  grep -q "$element" "$metainfo" || fail "the AppStream entry lacks $element"
done
# Each screenshot is one of the tree's, at the size the entry says.
grep -o '<image type="source" width="[0-9]*" height="[0-9]*">[^<]*' "$metainfo" >"$work/screenshots"
[ -s "$work/screenshots" ] || fail "the AppStream entry has no screenshots"
while IFS= read -r image; do
  name=${image##*/}
  size=$(echo "$image" | sed 's/.*width="\([0-9]*\)" height="\([0-9]*\)".*/\1x\2/')
  png="$source_dir/packaging/screenshots/$name"
  [ -f "$png" ] || fail "screenshot $name is not in packaging/screenshots"
  [ "$(identify -format %wx%h "$png")" = "$size" ] || fail "screenshot $name is not $size"
done <"$work/screenshots"

# Errors and warnings fail, and so do the notes on hardening flags and the compiler's leftovers.
lintian --info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian"; }
cat "$work/lintian.log"
if grep -E 'hardening-no-|binary-has-unneeded-section|binary-compiled-with-profiling' "$work/lintian.log"; then
  fail "lintian notes a binary that is built or stripped short of Debian's flags"
fi
rm -rf "$work"
echo "debian package: ok"
