#!/bin/sh
# Two clean builds of this tree in two different folders give byte-identical Debian packages: build
# paths never reach the binaries and every time stamp is the changelog's. Only the shipped program is
# built (no tests, no test host); the page's npm packages are the source tree's own.
set -eu
source_dir="$(cd "$1" && pwd)"
work="$2"
rm -rf "$work"
mkdir -p "$work"
fail() { echo "reproducible package: $*" >&2; exit 1; }

modules="$(cd "$source_dir/node_modules" && pwd -P)" || fail "the source tree has no node_modules"
for copy in first "second copy"; do
  tree="$work/$copy/tafu"
  mkdir -p "$tree"
  # The tree's own files as they stand (those git ignores, such as build folders, left out).
  if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - --ignore-failed-read) |
      tar -xf - -C "$tree"
  else
    (cd "$source_dir" && tar -cf - --exclude='./build*' --exclude=./node_modules .) | tar -xf - -C "$tree"
  fi
  ln -s "$modules" "$tree/node_modules"
  # Unset: the package takes its time stamps from the changelog by itself.
  (cd "$tree" && env -u SOURCE_DATE_EPOCH cmake -S . -B "out-$copy" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAFU_BUILD_TESTS=OFF -DTAFU_TEST_HOST=OFF >"$work/$copy.log" 2>&1 &&
    env -u SOURCE_DATE_EPOCH cmake --build "out-$copy" >>"$work/$copy.log" 2>&1 &&
    cd "out-$copy" && env -u SOURCE_DATE_EPOCH cpack -G DEB >>"$work/$copy.log" 2>&1) ||
    { tail -n 30 "$work/$copy.log" >&2; fail "the $copy build failed"; }
done

first=$(ls "$work"/first/tafu/out-first/tafu-pet_*.deb)
second=$(ls "$work"/"second copy"/tafu/"out-second copy"/tafu-pet_*.deb)
if ! cmp -s "$first" "$second"; then
  for deb in "$first" "$second"; do
    mkdir -p "$deb.x"
    dpkg-deb -R "$deb" "$deb.x"
  done
  diff -r "$first.x" "$second.x" >&2 || true
  fail "two builds in different folders gave different packages"
fi
# Each time stamp is the changelog's newest entry's.
stamp=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Timestamp)
dpkg-deb --fsys-tarfile "$first" | tar -tv --full-time | awk '{print $4" "$5}' | sort -u >"$work/times"
expected=$(date -u -d "@$stamp" '+%Y-%m-%d %H:%M:%S')
[ "$(cat "$work/times")" = "$expected" ] || fail "time stamps other than the changelog's $expected: $(cat "$work/times")"
rm -rf "$work"
echo "reproducible package: ok"
