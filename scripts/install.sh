#!/usr/bin/env bash
# Installs a build for this user so that it can update itself: every version in a folder of its
# own under <prefix>/lib/pendra, the link "current" naming the one that starts, <prefix>/bin/pendra
# pointing through it, and the desktop entry, icon, AppStream description and manual page in
# <prefix>/share.
# Usage: scripts/install.sh BUILD_DIR PREFIX
#
# Like the program's own updater it takes the installation's lock, installs into a new folder and
# switches "current" by one rename, so that a kill at any step leaves a program that runs.
set -euo pipefail
build="$1"
prefix="$2"
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(Pendra VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
root="$prefix/lib/pendra"
mkdir -p "$root" "$prefix/bin"

exec 9<"$root"
flock -w 120 9 || { echo "another installation of Pendra is in progress" >&2; exit 1; }
rm -rf "$root"/.staging-*  # left by an installation that was cut off

# The version's folder, or, when it is there already (a running copy may use its files), a new
# folder beside it.
folder="$version"
[ -e "$root/$folder" ] && folder="$version+r$(date +%s)-$$"
staging=$(mktemp -d "$root/.staging-XXXXXX")
trap 'rm -rf "$staging"' EXIT  # a failed installation leaves nothing behind
cmake --install "$build" --prefix "$staging" --strip >/dev/null
rm -rf "$staging/share/applications"  # written below for the path that stays
"$staging/bin/pendra" --version | grep -x "Pendra $version" >/dev/null
mv -T "$staging" "$root/$folder"

previous=$(readlink "$root/current" || true)
ln -sfn "$folder" "$root/.current-new"
mv -T "$root/.current-new" "$root/current"
ln -sfn "../lib/pendra/current/bin/pendra" "$prefix/bin/.pendra-new"
mv -T "$prefix/bin/.pendra-new" "$prefix/bin/pendra"
# Earlier installations of this version go, but the one before stays: the way back.
for old in "$root/$version" "$root/$version"+r*; do
  name=$(basename "$old")
  [ -e "$old" ] && [ "$name" != "$folder" ] && [ "$name" != "$previous" ] && rm -rf "$old"
done

program="$root/current/bin/pendra"
apps="$prefix/share/applications"
mkdir -p "$apps" "$prefix/share/icons/hicolor" "$prefix/share/metainfo" "$prefix/share/man/man1"
"$build/tools/desktop_entry/pendra_desktop_entry_tool" "$program" > "$apps/.cz.pendra.desktop.desktop.new"
mv -T "$apps/.cz.pendra.desktop.desktop.new" "$apps/cz.pendra.desktop.desktop"
cp -r "$root/current/share/icons/hicolor/." "$prefix/share/icons/hicolor/"
cp "$root/current/share/metainfo/cz.pendra.desktop.metainfo.xml" "$prefix/share/metainfo/"
# Through "current", as the program, so that "man pendra" describes every later version too
# (man finds <prefix>/share/man beside <prefix>/bin on the PATH).
ln -sfn "../../../lib/pendra/current/share/man/man1/pendra.1.gz" "$prefix/share/man/man1/.pendra.1.gz-new"
mv -T "$prefix/share/man/man1/.pendra.1.gz-new" "$prefix/share/man/man1/pendra.1.gz"
echo "Installed Pendra $version into $root/$folder (started by $prefix/bin/pendra)"
