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
    for size in 16 22 24 32 48 64 128 256; do
        file "$prefix/share/icons/hicolor/${size}x${size}/apps/cz.pendra.desktop.png" | grep "PNG image data, $size x $size" >/dev/null
    done
    desktop-file-validate "$entry"
    if [ -n "$(desktop-file-validate "$entry")" ]; then echo "desktop-file-validate complains"; exit 1; fi
    grep -qx "Exec=$expected_exec %u" "$entry" || { echo "unexpected Exec in $entry:"; grep Exec "$entry"; exit 1; }
    grep -qx "MimeType=x-scheme-handler/pendra;" "$entry"
    grep -qx "Icon=cz.pendra.desktop" "$entry"
    grep -qx "StartupWMClass=Pendra" "$entry"
    grep -qx "Actions=add;send;toggle-pause;" "$entry"
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$prefix/share/metainfo/cz.pendra.desktop.metainfo.xml"
    fi
}

check "$work/plain" "$work/plain/bin/pendra"
check "$work/with space" "\"$work/with space/bin/pendra\""

# The per-user installation that updates itself: a folder per version, "current" naming it, the
# program started through the link, the entry naming the path that stays. Installing the same
# version again goes into a new folder; the one before it stays, as the way back.
user="$work/user"
install() { "$(dirname "$0")/../../scripts/install.sh" "$build" "$user" >/dev/null; }
for round in 1 2 3; do
    install
done
root="$user/lib/pendra"
folder=$(readlink "$root/current")
test -x "$root/$folder/bin/pendra"
test "$(readlink -f "$user/bin/pendra")" = "$(readlink -f "$root/$folder/bin/pendra")"
test "$(ls -A "$root" | wc -l)" = 3  # the current folder, the one before it, the link
grep -qx "Exec=$root/current/bin/pendra %u" "$user/share/applications/cz.pendra.desktop.desktop"
desktop-file-validate "$user/share/applications/cz.pendra.desktop.desktop"
test -f "$user/share/icons/hicolor/scalable/apps/cz.pendra.desktop.svg"
test -f "$user/share/icons/hicolor/48x48/apps/cz.pendra.desktop.png"
test "$(readlink -f "$user/share/man/man1/pendra.1.gz")" = "$(readlink -f "$root/$folder/share/man/man1/pendra.1.gz")"
answer=$("$user/bin/pendra" --version)

# An installation that fails (here: of a build that is not there) leaves nothing behind.
if "$(dirname "$0")/../../scripts/install.sh" "$work/no-build" "$user" >/dev/null 2>&1; then
    echo "an installation of a missing build succeeded"; exit 1
fi
if ls -A "$root" | grep '^\.staging-' >/dev/null; then echo "a failed installation left its staging folder"; exit 1; fi
test "$("$user/bin/pendra" --version)" = "$answer"

# Killed before any of its steps, an installation leaves a program that runs.
killer="$work/kill-at"
cat > "$killer" <<'KILL'
steps=0
trap 'steps=$((steps + 1)); [ "$steps" -lt "$PENDRA_KILL_AT" ] || kill -9 $$' DEBUG
KILL
for at in $(seq 1 80); do
    if PENDRA_KILL_AT=$at BASH_ENV="$killer" bash "$(dirname "$0")/../../scripts/install.sh" "$build" "$user" >/dev/null 2>&1; then
        break
    fi
    test "$("$user/bin/pendra" --version)" = "$answer" || { echo "killed before step $at: no program runs"; exit 1; }
done
test "$at" -gt 5 && test "$at" -lt 80
echo "installation checked (killed before each of $((at - 1)) steps)"
