#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer) and runs each for the given seconds (default 30),
# starting from the seed corpora in fuzz/corpus. New inputs go to a temporary folder, so the seeds
# stay as they are; a crash leaves its input in the current folder and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for target in state settings ticket_text; do
  mkdir -p "$work/$target"
  echo "fuzz_$target: ${seconds} s"
  if ! build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
      "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    echo "fuzz_$target failed"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$work/$target.log"
done
