#!/usr/bin/env bash
# Installs what is missing, builds Pendra, installs it for this user (into ~/.local, or the prefix
# in PENDRA_PREFIX) in the layout that updates itself (scripts/install.sh): the program, its desktop
# entry (which declares the "pendra:" link scheme), the icon, the AppStream description and the
# manual page; makes it the handler of "pendra:" links and starts the installed program in the
# foreground of this terminal. Without a display it runs on Qt's offscreen platform.
# CI runs this on a clean clone (.ci/run-command-check): every file the installation takes must be
# built here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default
cmake --build --preset default --target pendra pendra_manual pendra_icons pendra_desktop_entry_tool

prefix="${PENDRA_PREFIX:-$HOME/.local}"
scripts/install.sh build "$prefix"
apps="$prefix/share/applications"
xdg-mime default cz.pendra.desktop.desktop x-scheme-handler/pendra || true
update-desktop-database -q "$apps" 2>/dev/null || true

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: Pendra runs with Qt's offscreen platform (ticking, saving and deep links still work)."
fi
echo "Pendra runs in this terminal until it is quit (its tray menu, or Ctrl+C); later, start it from"
echo "the application menu or as $prefix/bin/pendra."
exec "$prefix/bin/pendra" "$@"
