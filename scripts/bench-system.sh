# shellcheck shell=bash
# The whole system in private folders, for the benchmarks that run it as
# scripts/run.sh does: a private home (its XDG folders there), a free port,
# a private Xvfb, and the sample mail gathered once. Sourced by the bench
# scripts, which set `build` first; with BENCH_WINDOW_MANAGER=openbox the
# display gets openbox as its window manager.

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
    if [ -n "${wm_pid:-}" ]; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    fi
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
if [ "${BENCH_WINDOW_MANAGER:-}" = openbox ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 300); do
        xdotool get_num_desktops >/dev/null 2>&1 && break
        sleep 0.1
    done
fi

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

# The context switches of every thread of the process now.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

# Waits until the process rests: five seconds in a row with at most one
# wake-up each, TRIES seconds at most.
wait_at_rest() {
    local before after quiet=0
    for _ in $(seq "$2"); do
        before=$(switches "$1")
        sleep 1
        after=$(switches "$1")
        if [ "$((after - before))" -le 1 ]; then
            quiet=$((quiet + 1))
        else
            quiet=0
        fi
        [ "$quiet" -lt 5 ] || break
    done
}
