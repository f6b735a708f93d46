#!/usr/bin/env bash
# What a panel bar costs (a benchmark, not a test): a running Pendra (offscreen, one active request)
# is asked for its status 20 times by one-shot `pendra --status --json` calls, the CPU of each call
# measured beside the floor (a Qt program that connects to Pendra's socket and ends, as often);
# then one `pendra --status --json --follow` runs, and from 5 s after its start for 20 s the CPU of
# the follower and of Pendra are measured, then Pendra's alone for 20 s.
#
#   scripts/measure-status.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default --target pendra pendra_socket_floor >/dev/null
program="$PWD/build/app/pendra"
floor="$PWD/build/bench/pendra_socket_floor"
home=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME XDG_STATE_HOME XDG_CONFIG_HOME
mkdir -p -m 0700 "$home/run" && mkdir -p "$home/.local/share/cz.pendra.desktop"
echo '{"requests":[{"id":"a","tno":"T7","project":"P","desc":"D","held":60,"logged":0,"days":[{"date":"2026-12-15","weight":1}],"status":"active"}]}' \
  > "$home/.local/share/cz.pendra.desktop/state.json"
"$program" >/dev/null 2>&1 &
pid=$!
until "$program" --status >/dev/null 2>&1; do sleep 0.2; done
source scripts/cpu-time.sh
per_second() { awk -v t="$1" 'BEGIN { printf "%.2f", t / 1e6 / 20 }'; }

socket=$(ls "$home"/run/*.sock)
# The CPU of 20 runs of the command, per run in ms (the kernel's count of the children's time,
# finer than the 10 ms that time(1) shows).
per_run() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
for _ in range(20):
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=False)
used = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{(used.ru_utime + used.ru_stime) * 1000 / 20:.2f}", end="")
PY
}
call=$(per_run "$program" --status --json)
least=$(per_run "$floor" "$socket")
echo "one-shot --status --json: $call ms CPU per call; floor $least ms; $(awk -v a="$call" -v b="$least" 'BEGIN { printf "%.2f", a / b }')x the floor"

"$program" --status --json --follow >"$home/follow.out" &
follower=$!
sleep 5
f0=$(nanoseconds "$follower"); p0=$(nanoseconds "$pid")
sleep 20
f1=$(nanoseconds "$follower"); p1=$(nanoseconds "$pid")
kill "$follower"
echo "--follow: $(per_second $((f1 - f0))) ms CPU per second ($(wc -l <"$home/follow.out") lines in 25 s)"
echo "Pendra while followed: $(per_second $((p1 - p0))) ms CPU per second"
p0=$(nanoseconds "$pid"); sleep 20; p1=$(nanoseconds "$pid")
echo "Pendra alone: $(per_second $((p1 - p0))) ms CPU per second"
