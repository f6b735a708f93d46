#!/usr/bin/env bash
# Memory and CPU of a running Pendra (a benchmark, not a test): starts it offscreen in an empty home
# with 6 active requests and 500 history entries, and after 60 s prints its PSS and CPU use.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default --target pendra >/dev/null

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
data="$home/data/cz.pendra.desktop"
mkdir -p "$data" "$home/run"
chmod 700 "$home/run"
python3 - "$data/state.json" <<'PY'
import json, sys
day = "2026-12-15"
requests = [{"id": f"r{i}", "tno": f"T1247{i:02d}", "project": "Rezervační portál",
             "desc": "Chyba při storno rezervace s voucherem", "task": "Analýza", "held": 600.0 * i,
             "logged": 0, "days": [{"date": day, "weight": 1}], "status": "active"} for i in range(6)]
history = [{"tno": f"T{100000 + i}", "project": "Fakturace", "desc": "Export faktur do ISDOC 6.0",
            "logged": 3600 * (i % 7), "completedDate": "2026-11-14"} for i in range(500)]
state = {"requests": requests, "history": history, "paused": False, "snoozeUntil": None, "idleDays": {},
         "idleLive": 0, "away": False, "awayDays": {}, "pauseLive": 0, "pauseDays": {}}
open(sys.argv[1], "w").write(json.dumps(state, ensure_ascii=False))
PY

env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" build/pendra >/dev/null 2>&1 &
pid=$!
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 5
start=$(cpu)
sleep 60
end=$(cpu)
pss_kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
awk -v kb="$pss_kb" -v c=$((end - start)) -v t="$ticks" \
    'BEGIN { printf "memory: %.1f MB PSS\ncpu: %.2f %% of one core (60 s)\n", kb / 1024, 100 * c / t / 60 }'
