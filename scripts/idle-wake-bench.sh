#!/usr/bin/env bash
# How often an idle `orvane` wakes, with Auto Hide on (the window docked at
# the right edge and hidden there) and off (floating), and the data server
# beside it: the whole system runs as scripts/run.sh starts it, on a private
# Xvfb with openbox, in a private home with the sample mail gathered, nobody
# touching anything. Once the program has come to rest (five seconds in a
# row with at most one wake-up each, two minutes at most), the threads'
# context switches of both, voluntary and involuntary, are counted over
# SECONDS (60 by default) from /proc/PID/task/*/status, and told thread by
# thread.
#
#   scripts/idle-wake-bench.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/default

BENCH_WINDOW_MANAGER=openbox
# shellcheck source=scripts/bench-system.sh
source scripts/bench-system.sh

# Each thread's name and context switches now, one line each.
thread_switches() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v name="$(tr " " "_" <"$task/comm" 2>/dev/null)" -v tid="${task##*/}" \
            '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 }
             END { print tid, n + 0, name }' "$task/status" 2>/dev/null || true
    done
}

# Auto Hide as the options dialog leaves it (1 or 0), and no stored window
# place, so the program starts as at its first start: docked at the right
# edge and hidden there, or floating.
set_auto_hide() {
    python3 - "$HOME/.config/orvane/hkcu.json" "$1" <<'EOF'
import json, sys
path, on = sys.argv[1], int(sys.argv[2])
with open(path) as f:
    hive = json.load(f)
def key(node, name):
    for child in node.setdefault("keys", []):
        if child["name"].lower() == name.lower():
            return child
    child = {"name": name}
    node["keys"].append(child)
    return child
node = hive
for name in ("Software", "Vestrel", "Orvane"):
    node = key(node, name)
node["values"] = [v for v in node.get("values", []) if v["name"].lower() != "windowstate"]
settings = key(node, "Settings")
values = [v for v in settings.get("values", []) if v["name"].lower() != "advancedui"]
values.append({"name": "AdvancedUI", "type": "dword", "data": on})
settings["values"] = values
with open(path, "w") as f:
    json.dump(hive, f)
EOF
}

# Starts the system, waits until orvane has come to rest, counts its
# wake-ups and the data server's over SECONDS (the measured time when not
# given) and ends the system; prints the two counts.
idle_wakes() {
    local measured=${1:-$seconds}
    : >"$work/run.log"
    scripts/run.sh >"$work/run.log" 2>&1 &
    run_pid=$!
    local pid=""
    for _ in $(seq 1200); do
        pid=$(sed -n 's/^Orvane runs (process \([0-9]*\)).*/\1/p' "$work/run.log")
        [ -z "$pid" ] || ! xdotool search --name '^Orvane$' >/dev/null 2>&1 || break
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
        echo "orvane did not come up; scripts/run.sh said:" >&2
        cat "$work/run.log" >&2
        exit 1
    fi
    # At rest: the connection made (after the program's own waits), the
    # legend shown, the window placed; five quiet seconds in a row, two
    # minutes at most.
    wait_at_rest "$pid" 120
    # The data server names itself in its store's lock.
    local server
    server=$(head -n 1 "$HOME/.local/share/orvane/standin.lock")
    thread_switches "$pid" >"$work/threads.before"
    thread_switches "$server" >"$work/server.before"
    sleep "$measured"
    thread_switches "$pid" >"$work/threads.after"
    thread_switches "$server" >"$work/server.after"
    # The main window, not its signal bar (both are named after the program):
    # shown, or hidden at its edge.
    local shown=no window
    for window in $(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null || true); do
        xdotool getwindowgeometry --shell "$window" | grep -q '^WIDTH=[0-9]\{3,\}' && shown=yes
    done
    echo "  the main window on the screen at the end: $shown" >&2
    end_round
    # Thread by thread (on the standard error), those that ended meanwhile
    # left out and those that began counted whole; their sums are the figures.
    local what
    for what in threads server; do
        sort "$work/$what.before" >"$work/$what.before.sorted"
        sort "$work/$what.after" >"$work/$what.after.sorted"
        join -a 2 -e 0 -o 0,1.2,2.2,2.3 "$work/$what.before.sorted" "$work/$what.after.sorted" |
            awk -v who="$what" '{ n = $3 - $2; total += n
                                   if (n > 0) printf "  %s thread %s (%s): %d\n", who, $1, $4, n > "/dev/stderr" }
                                 END { print total + 0 }'
    done | paste -sd " "
}


ORVANE_RUN_PREPARE_ONLY=1 scripts/run.sh >/dev/null
gather_once >/dev/null
# The first start makes the registry's hive; the figures come from later ones.
: "$(idle_wakes 1)"
report() {
    local counts
    read -r -a counts <<<"$2"
    awk -v n="${counts[0]}" -v m="${counts[1]}" -v s="$seconds" -v what="$1" \
        'BEGIN { printf "%s: %d wake-ups in %d s (%.2f a second); the data server beside it: %d (%.2f a second)\n",
                 what, n, s, n / s, m, m / s }'
}
set_auto_hide 1
report "Auto Hide on, docked and hidden" "$(idle_wakes)"
set_auto_hide 0
report "Auto Hide off, floating" "$(idle_wakes)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
