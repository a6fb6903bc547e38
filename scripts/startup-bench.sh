#!/usr/bin/env bash
# How long a start after the first takes: from scripts/run.sh to Orvane's
# main window shown, with the data server's store already holding the
# gathered sample mail. Runs on a private Xvfb (-displayfd), in a private
# home, on a free port, with the server's data in a folder of its own.
#
# The first start is not timed: it builds what is missing, makes the home's
# first-run default, and the server gathers the sample mail once; the
# gathering's end marks the set-up complete, so later starts skip the
# wizard. Each timed round then runs scripts/run.sh, waits for the main
# window, ends Orvane and waits until the system is down. The same rounds
# time a no-op `cmake --build`, the floor of run.sh's own preparation.
#
# The program's own waits are part of the figure: after it starts the
# desktop watcher it waits 2 s, and it waits 1 s before it attaches to the
# server. A server not yet up then has it attach again after its ready
# broadcast, 1 s later still; the rounds where the port was bound only
# after that first attach are counted, and that wait is not subtracted.
#
#   scripts/startup-bench.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
build=build/default
own_waits_ms=3000

# shellcheck source=scripts/bench-system.sh
source scripts/bench-system.sh

milliseconds_since() {
    awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f\n", (b - a) * 1000 }'
}

summary() {
    sort -n | awk '{ v[NR] = $1 } END { printf "median %d ms (%d-%d)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# The id of the main window once it is shown, else nothing.
main_window() {
    { xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null || true; } | head -1
}

# One timed start: run.sh until the main window shows, then Orvane ended
# and run.sh waited for until the whole system is down. Runs in a subshell
# of its own, which ends its round however it ends.
timed_start() {
    trap end_round EXIT
    # Emptied before the start, so the last round's log is never read as this one's.
    : >"$work/run.log"
    local start=$EPOCHREALTIME
    scripts/run.sh >"$work/run.log" 2>&1 &
    run_pid=$!
    local shown="" started="" served=""
    for _ in $(seq 6000); do
        # Where the time went: orvane started, the data server bound its port.
        [ -n "$started" ] || ! grep -q '^Orvane runs' "$work/run.log" ||
            started=$(milliseconds_since "$start")
        [ -n "$served" ] || [ ! -s "$port_file" ] || served=$(milliseconds_since "$start")
        shown=$(main_window)
        [ -z "$shown" ] || break
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.02
    done
    local elapsed
    elapsed=$(milliseconds_since "$start")
    end_round
    if [ -z "$shown" ]; then
        echo "the main window did not show; scripts/run.sh said:" >&2
        cat "$work/run.log" >&2
        exit 1
    fi
    echo "$elapsed ${started:-0} ${served:-0}"
}

ORVANE_RUN_PREPARE_ONLY=1 scripts/run.sh >/dev/null
gather_once >/dev/null
: "$(timed_start)" # the first start with the store: caches warmed alike for every round
shown=()
floor=()
for _ in $(seq "$rounds"); do
    shown+=("$(timed_start)")
    start=$EPOCHREALTIME
    cmake --build --preset default -j "$(nproc)" >/dev/null
    floor+=("$(milliseconds_since "$start")")
done
column() {
    printf '%s\n' "${shown[@]}" | cut -d' ' -f"$1" | summary
}
echo "scripts/run.sh to the main window:  $(column 1)"
echo "the same less the program's own waits of $own_waits_ms ms: $(printf '%s\n' "${shown[@]}" |
    awk -v w="$own_waits_ms" '{ print $1 - w }' | summary)"
echo "  of it, run.sh until it starts orvane: $(column 2)"
echo "  until the data server has bound its port: $(column 3)"
echo "rounds whose server bound its port after orvane's first attach: $(printf '%s\n' "${shown[@]}" |
    awk -v w="$own_waits_ms" '$3 > $2 + w { late++ } END { print late + 0 }') of $rounds"
echo "no-op cmake --build (floor):        $(printf '%s\n' "${floor[@]}" | summary)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
