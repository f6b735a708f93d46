#!/usr/bin/env bash
# What handed-over links cost a running Pendra (a benchmark, not a test), offscreen, against the demo
# back end. Links come one at a time from later starts ("pendra pendra://T…"), each activating a
# new request; the CPU time the running program spends on each is reported per group of requests
# already open, so that a cost growing with their number shows. Then a burst of links from that
# many starts at once, all of which must arrive.
#
#   scripts/links.sh [one-at-a-time count (default 70)] [burst size (default 200)]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-70}
burst=${2:-200}

home=$(mktemp -d -p "$PWD/build")
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$home"
  return 0
}
trap cleanup EXIT
mkdir -p "$home/run"
chmod 700 "$home/run"
environment=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$home" XDG_DATA_HOME="$home/data"
             XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run")
log="$home/state/cz.pendra.desktop/Pendra.log"
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# The links the log says were handed over so far.
arrived() { grep -o 'deep links handed over: .*' "$log" 2>/dev/null | tr ' ' '\n' | grep -c '^pendra://' || true; }

"${environment[@]}" build/app/pendra >/dev/null 2>&1 &
pid=$!
sleep 5

printf '%-18s %14s\n' "requests open" "CPU ms / link"
group_start=0
group_cpu=$(cpu)
for n in $(seq 1 "$count"); do
  "${environment[@]}" build/app/pendra "pendra://T$((300000 + n))" >/dev/null 2>&1
  for _ in $(seq 100); do [ "$(arrived)" -ge "$n" ] && break; sleep 0.05; done
  sleep 0.3  # the running program settles what the link changed
  if [ $((n % 10)) -eq 0 ]; then
    now=$(cpu)
    awk -v range="$group_start–$n" -v t="$((now - group_cpu))" -v hz="$ticks" -v n="$((n - group_start))" \
      'BEGIN { printf "%-18s %14.1f\n", range, t * 1000 / hz / n }'
    group_start=$n
    group_cpu=$now
  fi
done

before=$(arrived)
cpu0=$(cpu)
start_ns=$(date +%s%N)
starts=()
for n in $(seq 1 "$burst"); do
  "${environment[@]}" build/app/pendra "pendra://T$((400000 + n))" >/dev/null 2>&1 &
  starts+=($!)
done
wait "${starts[@]}" || true
for _ in $(seq 600); do [ "$(arrived)" -ge $((before + burst)) ] && break; sleep 0.1; done
got=$(($(arrived) - before))
sleep 2
echo "burst of $burst links at once: $got arrived in $(( ($(date +%s%N) - start_ns) / 1000000 )) ms," \
     "$(( ($(cpu) - cpu0) * 1000 / ticks )) ms CPU of the running program"
[ "$got" -eq "$burst" ]
