#!/usr/bin/env bash
# Cost of a running Pendra (a benchmark, not a test). For each history size given (default 0, 10000
# and 100000 entries) it prepares a home (a first run takes the state.json written here into its
# local storage and quits), starts the program again, waits 10 s, and over the next 60 s measures
# CPU, wakeups (context switches of all its threads), memory and the bytes written; it also reports
# the time from the second start to the first frame of the strip.
#
#   scripts/measure.sh [--x11[=WIDTHxHEIGHT]] [--compositor] [--view VIEW] [--floor] [--seconds S]
#                      [history sizes …]
#   scripts/measure.sh --table [--runs N] [--seconds S] [--from FOLDER]
#
# --x11      runs the program on a private X server (Xvfb, 1920x1080 unless given) instead of
#            offscreen; the activity monitor then asks the server every second.
# --view     what is on screen while measuring:
#              strip  6 active requests, the strip alone (the default)
#              alert  nothing logged: the red frame round the screen (with --x11)
#              alerted  the frame came and went: nothing logged at the start, then a link starts a
#                     request (with --x11)
#              panel  the pointer rests on the hotspot: the panel is down (with --x11)
#              main   the main window, shown by a second start; the history entries finished in
#                     the last days, so that its first page lists them all
#              scroll the main window while its history is scrolled: a wheel step down every
#                     50 ms over the measured minute (with --x11)
#              all    every view built once: the main window, the settings, the add, send and
#                     finish windows and the panel (with --x11; driven through the accessibility
#                     bus, which is then on)
# --compositor  runs a compositing manager (xcompmgr) on that X server, as on most desktops; the
#            X server's and the compositor's CPU are then reported too ("X cpu %").
# --floor    measures a bare Qt Quick program with ten windows (bench/quick_floor) instead.
# --seconds  the length of the measured window (default 60).
# --table    every cost that a user keeps running, each beside its floor, in one run: the views
#            above on a private X server (1920x1080, and the alert at 3840x2160 under a compositor),
#            the panel bar's status calls (scripts/measure-status.sh), and the parse and the load
#            (build/bench/pendra_bench). Each row is measured N times (default 3) and the table
#            gives the medians and their ratios. The runs' figures stay in a folder under build/;
#            --from prints the table of such a folder again without measuring.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --table ]; then
  shift
  runs=3
  seconds=60
  results=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --runs) runs="$2"; shift ;;
      --seconds) seconds="$2"; shift ;;
      --from) results="$2"; shift ;;
      *) echo "measure.sh --table: unknown option $1" >&2; exit 2 ;;
    esac
    shift
  done
  row() {
    local name="$1"
    shift
    for _ in $(seq "$runs"); do "$0" --seconds "$seconds" "$@" | sed -n 2p >>"$results/$name"; done
  }
  if [ -z "$results" ]; then
    cmake --build --preset default --target pendra_bench >/dev/null
    # Kept in the build folder: a table can be printed again from them (or its rows looked at).
    results=$(mktemp -d -p "$PWD/build" measure-table.XXXXXX)
    echo "the runs' figures: $results" >&2
    row floor --x11 --floor 0
    row strip --x11 0
    row panel --view panel 0
    row all --view all 0
    row main --x11 --view main 0
    row main10000 --x11 --view main 10000
    row scroll10000 --view scroll 10000
    row strip4k --x11=3840x2160 --compositor 0
    row alert4k --x11=3840x2160 --compositor --view alert 0
    row alerted4k --x11=3840x2160 --compositor --view alerted 0
    for _ in $(seq "$runs"); do scripts/measure-status.sh >>"$results/status"; done
    build/bench/pendra_bench --benchmark_filter='^(parseWith10000History|referenceParseWith10000History|load/100000)$' \
      --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_format=json \
      >"$results/bench.json" 2>/dev/null
  fi
  python3 - "$results" <<'PY'
import json, os, re, statistics, sys
folder = sys.argv[1]
columns = {"cpu": 2, "rss": 4, "pss": 5, "frame": 7, "x": 9}
def median(name, what):
    values = [float(line.split()[columns[what]]) for line in open(os.path.join(folder, name)) if line.strip()]
    median.runs = len(values)
    return statistics.median(values)
status = open(os.path.join(folder, "status")).read()
def status_median(pattern):
    return statistics.median(float(v) for v in re.findall(pattern, status))
bench = {b["name"]: b["cpu_time"] for b in json.load(open(os.path.join(folder, "bench.json")))["benchmarks"]
         if b["name"].endswith("_median")}
def row(item, value, floor, aim, unit="", difference=False):
    if floor is None or (floor == 0 and not difference):
        against = "–"
    elif difference:
        against = f"{value - floor:+.1f}{unit}"
    else:
        against = f"{value / floor:.2f}×"
    shown_floor = "–" if floor is None else f"{floor:g}"
    print(f"| {item} | {value:g} | {shown_floor} | {against} | {aim} |")
median("strip", "cpu")
print(f"Medians of {median.runs} runs; the views on a private X server at 1920x1080 unless named.\n")
print("| what | Pendra | floor or reference | against it | aim |")
print("|---|---|---|---|---|")
row("1. one-shot `--status --json`, CPU ms per call (floor: a Qt program that connects and ends)",
    status_median(r"one-shot --status --json: ([0-9.]+) ms"), status_median(r"; floor ([0-9.]+) ms"), "≤ 2×")
row("1. `--follow`, the follower's CPU ms per second", status_median(r"--follow: ([0-9.]+) ms"), None, "")
row("1. Pendra while followed, CPU ms per second (against Pendra alone)",
    status_median(r"while followed: ([0-9.]+) ms"), status_median(r"Pendra alone: ([0-9.]+) ms"), "")
row("the strip alone, CPU % (floor: Qt Quick, ten windows)", median("strip", "cpu"), median("floor", "cpu"), "")
row("the strip alone, RSS MB", median("strip", "rss"), median("floor", "rss"), "")
row("the panel down, CPU % (against the strip alone)", median("panel", "cpu"), median("strip", "cpu"), "")
row("2. every view opened and closed, RSS MB (against the strip alone)", median("all", "rss"), median("strip", "rss"), "≤ 1.3×")
row("3. the alert shown at 3840x2160 with xcompmgr: X server and compositor CPU % (against the strip there)",
    median("alert4k", "x"), median("strip4k", "x"), "the edges only")
row("3. the same: Pendra's CPU %", median("alert4k", "cpu"), median("strip4k", "cpu"), "")
row("3. after the alert came and went there, RSS MB (against the strip there)",
    median("alerted4k", "rss"), median("strip4k", "rss"), "")
row("4. parse of 10,000 entries, ms (reference: the parser's own use)", bench["parseWith10000History_median"],
    bench["referenceParseWith10000History_median"], "≤ 2×")
row("4. load of 100,000 entries on fresh pages, ms", bench["load/100000_median"], None, "≤ 150 ms")
row("5. scrolling 10,000 entries, a wheel step each 50 ms, CPU %", median("scroll10000", "cpu"), None, "≤ 5 %")
row("5. the main window idle, CPU % (against the strip alone)", median("main", "cpu"), median("strip", "cpu"), "≤ 1.5×")
row("5. the main window with 10,000 entries, RSS MB (against an empty history)", median("main10000", "rss"),
    median("main", "rss"), "≤ +5 MB", " MB", difference=True)
row("5. the same after the measured window of scrolling, RSS MB", median("scroll10000", "rss"), median("main", "rss"),
    "≤ +5 MB", " MB", difference=True)
row("6. first strip frame, ms from main (floor: its first window)", median("strip", "frame"), median("floor", "frame"), "≤ 1.3×")
PY
  exit 0
fi
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target pendra pendra_quick_floor pendra_atspi_press >/dev/null
screen=""
seconds=60
view="strip"
floor=""
compositor=""
sizes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --x11) screen="1920x1080" ;;
    --x11=*) screen="${1#--x11=}" ;;
    --view) view="$2"; shift ;;
    --floor) floor=1 ;;
    --compositor) compositor=1 ;;
    --seconds) seconds="$2"; shift ;;
    --main) view="main" ;;  # as before
    *) sizes+=("$1") ;;
  esac
  shift
done
[ ${#sizes[@]} -gt 0 ] || sizes=(0 10000 100000)
case "$view" in alert|alerted|panel|all|scroll) [ -n "$screen" ] || screen="1920x1080" ;; esac
[ -z "$compositor" ] || [ -n "$screen" ] || screen="1920x1080"

display=""
xvfb=""
composer=""
bus=""
home=""
pid=""
wheel=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$wheel" ] && kill "$wheel" 2>/dev/null
  [ -n "$home" ] && rm -rf "$home"
  [ -n "$bus" ] && kill "$bus" 2>/dev/null
  [ -n "$composer" ] && kill "$composer" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  return 0
}
trap cleanup EXIT
if [ -n "$screen" ]; then
  for n in $(seq 150 199); do [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }; done
  Xvfb "$display" -noreset -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  if [ -n "$compositor" ]; then
    DISPLAY="$display" xcompmgr >/dev/null 2>&1 &
    composer=$!
  fi
fi

source scripts/cpu-time.sh
cpu() { nanoseconds "$pid"; }
# The X server's and the compositor's CPU: what the program makes them draw.
xcpu() { if [ -n "$xvfb" ]; then nanoseconds "$xvfb" ${composer:+"$composer"}; else echo 0; fi; }
written() { awk '/^wchar:/ {print $2}' "/proc/$pid/io"; }
switches() { cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n}'; }
drive() { DISPLAY="$display" build/bench/pendra_atspi_press "$address" "$@"; }
# The pointer comes to rest on the hotspot: the panel drops down.
hover() {
  local hotspot X Y WIDTH HEIGHT SCREEN WINDOW
  hotspot=$(DISPLAY="$display" xdotool search --onlyvisible --name '^hotspot$' | sed -n 1p)
  eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$hotspot")"
  DISPLAY="$display" xdotool mousemove 5 400
  sleep 1
  DISPLAY="$display" xdotool mousemove $((X + WIDTH / 2)) $((Y + 1))
  sleep 1
}

printf '%-9s %-7s %9s %11s %8s %8s %14s %12s %9s\n' history view "cpu %" "wakeups/s" "RSS MB" "PSS MB" "written MB/min" "first frame" "X cpu %"
for size in "${sizes[@]}"; do
  home=$(mktemp -d -p "$PWD/build")
  data="$home/data/cz.pendra.desktop"
  mkdir -p "$data" "$home/run"
  chmod 700 "$home/run"
  python3 - "$data/state.json" "$size" "$view" <<'PY'
import datetime, json, sys
size, view = int(sys.argv[2]), sys.argv[3]
today = datetime.date.today()
day = today.isoformat()
active = 0 if view in ("alert", "alerted") else 6
requests = [{"id": f"r{i}", "tno": f"T1247{i:02d}", "project": "Rezervační portál",
             "desc": "Chyba při storno rezervace s voucherem", "task": "Analýza", "held": 600.0 * i,
             "logged": 0, "days": [{"date": day, "weight": 1}], "status": "active"} for i in range(active)]
# Finished over the last five days: the main window's first page (seven days) lists every entry.
history = [{"tno": f"T{100000 + i}", "project": "Fakturace", "desc": "Export faktur do ISDOC 6.0",
            "logged": 3600 * (i % 7), "completedDate": (today - datetime.timedelta(days=i % 5)).isoformat()}
           for i in range(size)]
state = {"requests": requests, "history": history, "paused": False, "snoozeUntil": None, "idleDays": {},
         "idleLive": 0, "away": False, "awayDays": {}, "pauseLive": 0, "pauseDays": {}}
open(sys.argv[1], "w").write(json.dumps(state, ensure_ascii=False))
PY
  environment=(env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} HOME="$home" XDG_DATA_HOME="$home/data"
               XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run")
  address=""
  if [ "$view" = all ]; then
    address=$(dbus-daemon --session --fork --print-address=1 --print-pid=2 --address="unix:dir=$home/run" 2>"$home/bus.pid")
    bus=$(cat "$home/bus.pid")
    environment+=(DBUS_SESSION_BUS_ADDRESS="$address" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
  fi
  program=(build/app/pendra)
  [ -n "$floor" ] && program=(build/bench/pendra_quick_floor)
  start() {
    "${environment[@]}" "${program[@]}" >"$home/out" 2>&1 &
    pid=$!
  }
  if [ -z "$floor" ]; then
    start
    sleep 12
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -f "$home/state/cz.pendra.desktop/Pendra.log"
  fi
  start
  sleep 3
  case "$view" in
    main|scroll) "${environment[@]}" build/app/pendra >/dev/null 2>&1 ;;  # a second start shows the main window
    panel) hover ;;
    alerted) sleep 2; "${environment[@]}" build/app/pendra pendra://T1 >/dev/null 2>&1 ;;
    all)
      hover; drive panel "Odeslat čas" && drive "Odeslat čas" "Zavřít"
      hover; drive panel "Hotovo" && drive "Dokončit požadavek" "Zavřít"
      hover; drive panel "Přidat požadavek" && drive "Přidat požadavek" "Zavřít"
      hover; drive panel "Rozbalit aplikaci" && drive "Pendra 2.5.1" "Více" && drive "Pendra 2.5.1" "Nastavení"
      hover  # the panel down again
      ;;
  esac
  sleep 10
  if [ "$view" = scroll ]; then
    # The pointer over the history, below the main window's header.
    main=$(DISPLAY="$display" xdotool search --onlyvisible --name '^Pendra ' | sed -n 1p)
    eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$main")"
    DISPLAY="$display" xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 3 / 4))
    sleep 1
  fi
  cpu0=$(cpu); io0=$(written); sw0=$(switches); x0=$(xcpu)
  if [ "$view" = scroll ]; then
    DISPLAY="$display" xdotool click --repeat $((seconds * 20)) --delay 50 5 &
    wheel=$!
  fi
  sleep "$seconds"
  [ -z "$wheel" ] || { kill "$wheel" 2>/dev/null || true; wheel=""; }
  cpu1=$(cpu); io1=$(written); sw1=$(switches); x1=$(xcpu)
  rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  pss_kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
  frame=$(grep -ho 'first \(strip \)\?frame [0-9]* ms' "$home/state/cz.pendra.desktop/Pendra.log" "$home/out" 2>/dev/null |
          awk '{print $(NF - 1)}' | tail -1 || true)
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  [ -n "$bus" ] && { kill "$bus" 2>/dev/null || true; bus=""; }
  rm -rf "$home"; home=""
  awk -v n="$size" -v v="$([ -n "$floor" ] && echo floor || echo "$view")" -v c=$((cpu1 - cpu0)) -v t=1e9 \
      -v s=$((sw1 - sw0)) -v rss="$rss_kb" -v pss="$pss_kb" -v w=$((io1 - io0)) -v f="${frame:-?}" \
      -v x=$((x1 - x0)) -v shown="$screen" -v d="$seconds" \
      'BEGIN { printf "%-9d %-7s %9.3f %11.1f %8.1f %8.1f %14.1f %9s ms %9s\n", n, v, 100 * c / t / d, s / d, rss / 1024,
               pss / 1024, w / 1048576 * 60 / d, f, shown == "" ? "-" : sprintf("%.3f", 100 * x / t / d) }'
done
