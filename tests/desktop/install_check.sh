#!/usr/bin/env bash
# Installs the build into temporary prefixes, one plain and one with a space, and checks what a
# desktop reads: the desktop entry (desktop-file-validate), the AppStream description
# (appstreamcli validate) and the Exec line that starts the installed program.
set -euo pipefail
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {
    local prefix="$1" expected_exec="$2"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    local entry="$prefix/share/applications/cz.pendra.desktop.desktop"
    test -x "$prefix/bin/pendra"
    test -f "$prefix/share/icons/hicolor/scalable/apps/cz.pendra.desktop.svg"
    desktop-file-validate "$entry"
    if [ -n "$(desktop-file-validate "$entry")" ]; then echo "desktop-file-validate complains"; exit 1; fi
    grep -qx "Exec=$expected_exec %u" "$entry" || { echo "unexpected Exec in $entry:"; grep Exec "$entry"; exit 1; }
    grep -qx "MimeType=x-scheme-handler/pendra;" "$entry"
    grep -qx "Icon=cz.pendra.desktop" "$entry"
    grep -qx "StartupWMClass=Pendra" "$entry"
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$prefix/share/metainfo/cz.pendra.desktop.metainfo.xml"
    fi
}

check "$work/plain" "$work/plain/bin/pendra"
check "$work/with space" "\"$work/with space/bin/pendra\""
echo "installation checked"
