#!/bin/sh
# Builds the Linux release artefact: one self-extracting installer (makeself) of the per-user install.
#   packaging/make-installer.sh BUILD_DIR OUTPUT          the files of a built tree
#   packaging/make-installer.sh --from DIR OUTPUT         a prepared set of files (bin/, share/)
# Run it with "/S" for an unattended update; sign it with minisign, trusted comment "version: X.Y.Z".
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 BUILD_DIR OUTPUT | --from DIR OUTPUT" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "$1" = "--from" ]; then
  cp -R "$2" "$work/payload"
  output="$3"
else
  cmake --install "$1" --prefix "$work/payload" --component Unspecified --strip >/dev/null
  cmake --install "$1" --prefix "$work/payload" --component user >/dev/null
  output="$2"
fi
cp "$here/../scripts/install" "$work/install"
cp "$here/update-setup.sh" "$work/setup"
chmod 755 "$work/install" "$work/setup"
makeself --nox11 --nowait --quiet --sha256 "$work" "$output" "塔芙 Tafu" ./setup
