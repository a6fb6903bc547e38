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

work=$(mktemp -d)
xvfb_pid=""
run_pid=""
# A round cut short still ends its Orvane, which ends the rest of the system.
end_round() {
    [ -n "$run_pid" ] || return 0
    local orvane_pid
    orvane_pid=$(sed -n 's/^Orvane runs (process \([0-9]*\)).*/\1/p' "$work/run.log")
    [ -z "$orvane_pid" ] || kill -TERM "$orvane_pid" 2>/dev/null || true
    wait "$run_pid" || true
    run_pid=""
}
cleanup() {
    end_round
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/home" "$work/home/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/home/runtime"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME WAYLAND_DISPLAY
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export ORVANE_STANDIN_PORT=$port
# The store, the logs and the port file go to the private home's folders.
port_file=$work/home/.local/state/orvane/standin.port

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 300); do
    [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
    sleep 0.1
done
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
[ "$DISPLAY" != ":" ] || {
    echo "Xvfb did not start" >&2
    exit 1
}

milliseconds_since() {
    awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f\n", (b - a) * 1000 }'
}

summary() {
    sort -n | awk '{ v[NR] = $1 } END { printf "median %d ms (%d-%d)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# Starts the data server of the build's server home, has it gather the
# sample mail as the set-up wizard would and waits until its e-mail agent
# says the gathering is complete; then stops it.
gather_once() {
    "$build/server-home/bin/startup" -start
    python3 - "$port" <<'EOF'
import sys, time
sys.path.insert(0, "standin/tests")
import standin_support as support
port = int(sys.argv[1])
api = support.proxy(f"http://127.0.0.1:{port}/XMLRPC/RPC").VovavAroziRPCInterface
deadline = time.monotonic() + 600
def agents():
    try:
        return api.getEmailAgents()["success"]
    except OSError:
        return None
while agents() is None:
    if time.monotonic() > deadline:
        sys.exit("the data server did not come up")
    time.sleep(0.2)
# What the set-up wizard does: every folder of the default profile's stores
# is to be gathered, the gathering starts, and its progress is polled; the
# poll that finds it ended marks it complete.
def read(url, key):
    return api.getAgentProperty(url, key)["success"].get(key)
for url in agents():
    api.setAgentProperty(url, "TrollProfile", read(url, "DefaultProfile"))
    stores = read(url, "FoldersOf:").split(";")
    folders = [read(url, "FoldersOf:" + store) or "" for store in stores]
    api.setAgentProperty(url, "TrollFolders", ";".join(f for f in folders if f))
    api.setAgentTaskState(url, "troll", 1)
while not any(read(url, "TrollComplete") is True for url in agents()):
    if time.monotonic() > deadline:
        sys.exit("the gathering did not complete")
    api.getStatus()
    time.sleep(0.5)
EOF
    "$build/server-home/bin/startup" -stop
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
