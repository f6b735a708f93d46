#!/usr/bin/env bash
# Cost of a running Pendra (a benchmark, not a test). For each history size given (default 0, 10000
# and 100000 entries) it prepares a home with 6 active requests (a first run takes the state.json
# written here into its local storage and quits), starts the program offscreen again, waits 10 s,
# and over the next 60 s measures CPU, memory and the bytes written; it also reports the time from
# the second start to the first frame of the strip. With --x11 the program runs on a private X server
# (Xvfb) instead, where the activity monitor reads the idle time from the server every second; with
# --main the main window is shown (by starting the program a second time) before measuring.
#   scripts/measure.sh [--x11] [--main] [history sizes …]
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target pendra >/dev/null
display=""
if [ "${1:-}" = "--x11" ]; then
  shift
  for n in $(seq 150 199); do [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }; done
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
fi
showMain=""
if [ "${1:-}" = "--main" ]; then
  shift
  showMain=1
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(0 10000 100000)

home=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$home" ] && rm -rf "$home"
  [ -n "$display" ] && kill "$xvfb" 2>/dev/null
  return 0
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
written() { awk '/^wchar:/ {print $2}' "/proc/$pid/io"; }

printf '%-9s %9s %8s %8s %14s %12s %12s\n' history "cpu %" "RSS MB" "PSS MB" "written MB/min" "state MB" "first frame"
for size in "${sizes[@]}"; do
  home=$(mktemp -d -p "$PWD/build")
  data="$home/data/cz.pendra.desktop"
  mkdir -p "$data" "$home/run"
  chmod 700 "$home/run"
  python3 - "$data/state.json" "$size" <<'PY'
import json, sys
day = "2026-12-15"
requests = [{"id": f"r{i}", "tno": f"T1247{i:02d}", "project": "Rezervační portál",
             "desc": "Chyba při storno rezervace s voucherem", "task": "Analýza", "held": 600.0 * i,
             "logged": 0, "days": [{"date": day, "weight": 1}], "status": "active"} for i in range(6)]
history = [{"tno": f"T{100000 + i}", "project": "Fakturace", "desc": "Export faktur do ISDOC 6.0",
            "logged": 3600 * (i % 7), "completedDate": "2026-11-14"} for i in range(int(sys.argv[2]))]
state = {"requests": requests, "history": history, "paused": False, "snoozeUntil": None, "idleDays": {},
         "idleLive": 0, "away": False, "awayDays": {}, "pauseLive": 0, "pauseDays": {}}
open(sys.argv[1], "w").write(json.dumps(state, ensure_ascii=False))
PY
  pendra=(env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} HOME="$home" XDG_DATA_HOME="$home/data"
          XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" build/app/pendra)
  start() {
    "${pendra[@]}" >/dev/null 2>&1 &
    pid=$!
  }
  start
  sleep 12
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -f "$home/state/cz.pendra.desktop/Pendra.log"
  start
  if [ -n "$showMain" ]; then
    sleep 3
    "${pendra[@]}" >/dev/null 2>&1  # a second start shows the running program's main window
  fi
  sleep 10
  cpu0=$(cpu); io0=$(written)
  sleep 60
  cpu1=$(cpu); io1=$(written)
  rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  pss_kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
  state_bytes=$(stat -c %s "$data/state.json")
  frame=$(grep -o 'first strip frame [0-9]* ms' "$home/state/cz.pendra.desktop/Pendra.log" | awk '{print $4}')
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  rm -rf "$home"; home=""
  awk -v n="$size" -v c=$((cpu1 - cpu0)) -v t="$ticks" -v rss="$rss_kb" -v pss="$pss_kb" -v w=$((io1 - io0)) \
      -v s="$state_bytes" -v f="${frame:-?}" \
      'BEGIN { printf "%-9d %9.2f %8.1f %8.1f %14.1f %12.2f %9s ms\n", n, 100 * c / t / 60, rss / 1024, pss / 1024,
               w / 1048576, s / 1048576, f }'
done
