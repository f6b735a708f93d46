#!/usr/bin/env bash
# Installs what is missing, builds Pendra, installs its desktop entry for this user (which declares
# the "pendra:" link scheme) and starts it. Without a display it runs on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default
cmake --build --preset default --target pendra

program="$(pwd)/build/pendra"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g')
cat > "$apps/pendra.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Pendra
Comment=Sledování času
Exec="$quoted" %u
Terminal=false
Categories=Office;Utility;
MimeType=x-scheme-handler/pendra;
ENTRY
if command -v xdg-mime >/dev/null; then xdg-mime default pendra.desktop x-scheme-handler/pendra || true; fi
if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$apps" || true; fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: Pendra runs with Qt's offscreen platform (ticking, saving and deep links still work)."
fi
exec "$program" "$@"
