#!/usr/bin/env bash
# Installs a build for this user so that it can update itself: every version in a folder of its
# own under <prefix>/lib/pendra, the link "current" naming the one that starts, <prefix>/bin/pendra
# pointing through it, and the desktop entry, icon and AppStream description in <prefix>/share.
# Usage: scripts/install.sh BUILD_DIR PREFIX
set -euo pipefail
build="$1"
prefix="$2"
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(Pendra VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
root="$prefix/lib/pendra"
mkdir -p "$root" "$prefix/bin"

# A new folder, moved into place: a running copy of the same version keeps its files.
staging="$root/.staging-$version"
rm -rf "$staging"
cmake --install "$build" --prefix "$staging" --strip >/dev/null
rm -rf "$staging/share/applications"  # written below for the path that stays
if [ -e "$root/$version" ]; then
  old="$root/.replaced-$version-$$"
  mv "$root/$version" "$old"
fi
mv "$staging" "$root/$version"
ln -sfn "$version" "$root/.current-new" && mv -T "$root/.current-new" "$root/current"
rm -rf "${old:-}"
ln -sfn "../lib/pendra/current/bin/pendra" "$prefix/bin/pendra"

program="$root/current/bin/pendra"
apps="$prefix/share/applications"
mkdir -p "$apps" "$prefix/share/icons/hicolor/scalable/apps" "$prefix/share/metainfo"
"$build/tools/desktop_entry/pendra_desktop_entry_tool" "$program" > "$apps/cz.pendra.desktop.desktop"
cp "$root/current/share/icons/hicolor/scalable/apps/cz.pendra.desktop.svg" "$prefix/share/icons/hicolor/scalable/apps/"
cp "$root/current/share/metainfo/cz.pendra.desktop.metainfo.xml" "$prefix/share/metainfo/"
echo "Installed Pendra $version into $root (started by $prefix/bin/pendra)"
