#!/usr/bin/env bash
# scripts/package.sh makes a signed package of this build that the real minisign tool accepts and
# that the updater installs (tst_signin_update's packageOfTheScript).
# Usage: package_check.sh BUILD_DIR UPDATE_TEST
set -euo pipefail
build="$1"
update_test="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
minisign -G -W -p "$work/key.pub" -s "$work/key.sec" >/dev/null
PENDRA_BUILD_DIR="$build" "$(dirname "$0")/../../scripts/package.sh" "$work/key.sec" https://updates.example/pendra "$work/dist" >/dev/null
package=$(ls "$work"/dist/pendra-*-linux-*.tar.gz)
minisign -V -q -p "$work/key.pub" -m "$package"
if tar -tzf "$package" | grep -E '(^/|(^|/)\.\.(/|$))'; then echo "a path outside the package"; exit 1; fi
PENDRA_PACKAGE_ANSWER=$(ls "$work"/dist/pendra-*-linux-*.json) PENDRA_PACKAGE_KEY="$work/key.pub" \
    "$update_test" packageOfTheScript
echo "package checked"
