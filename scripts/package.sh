#!/usr/bin/env bash
# Builds Pendra and makes an update package of it: the installed tree of one version as a gzip
# compressed tar, signed with minisign (prehashed, with the version in the trusted comment), and
# the answer the company server gives for it at /api/pendra/update/linux/<arch>/<running version>.
#
# Usage: scripts/package.sh SECRET_KEY DOWNLOAD_BASE_URL [OUT_DIR]
#   SECRET_KEY         the maker's minisign secret key file (its public key, Base64 of the whole
#                      .pub file, is the build setting PENDRA_UPDATE_PUBKEY)
#   DOWNLOAD_BASE_URL  the HTTPS address the package is downloaded from, without the file name
#   OUT_DIR            where the files go (default: dist)
# The build is the default preset's; PENDRA_BUILD_DIR names another, already configured, one.
set -euo pipefail
key="$1"
base="${2%/}"
out="${3:-dist}"
cd "$(dirname "$0")/.."
case "$base" in https://*) ;; *) echo "the download address must be HTTPS" >&2; exit 1 ;; esac

build="${PENDRA_BUILD_DIR:-build}"
if [ -z "${PENDRA_BUILD_DIR:-}" ]; then
  scripts/setup.sh
  cmake --preset default
fi
cmake --build "$build" --target pendra pendra_desktop_entry_tool

version=$(sed -n 's/^project(Pendra VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(uname -m)
name="pendra-$version-linux-$arch.tar.gz"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/tree" --strip >/dev/null
rm -rf "$stage/tree/share/applications"  # the installation writes its own for the path that stays
mkdir -p "$out"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@${SOURCE_DATE_EPOCH:-0}" \
    -C "$stage/tree" -czf "$out/$name" .
rm -f "$out/$name.minisig"
minisign -S -s "$key" -m "$out/$name" -t "Pendra $version linux $arch" >/dev/null

signature=$(base64 -w0 < "$out/$name.minisig")
cat > "$out/pendra-$version-linux-$arch.json" <<JSON
{"version":"$version","pub_date":"$(date -u +%Y-%m-%dT%H:%M:%SZ)","platforms":{"linux-$arch-tar":{"url":"$base/$name","signature":"$signature"}}}
JSON
echo "$out/$name"
