#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the program's own sources with the build's
# compile commands (of the build folder given, `build` unless told): run it after a build, which
# makes the generated headers they include.
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$PWD/(core|runtime|shell|signin|api|views|app|pixels)/.*\.cpp$" \
    >"$log" 2>&1 || status=$?
# Only what was found: not the counts of warnings that the checks leave out.
grep -v '^[0-9]* warnings\? generated\.$\|^Suppressed [0-9]* warnings\|^Use -header-filter\|^clang-tidy-14 ' "$log" || true
exit "$status"
