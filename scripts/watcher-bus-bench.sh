#!/usr/bin/env bash
# How often an idle `orvhelper` wakes with a program in front (Mousepad, a
# PCManFM folder window, PCManFM's desktop, Firefox), and how long a
# dialog's lookup on the accessibility bus takes with eight programs or more
# on the bus. `orvhelper` runs with its window library beside it and the
# build's server home (or BENCH_SERVER_HOME's), whose data server it starts,
# on a private Xvfb with openbox, in a private home and a private D-Bus
# session that starts the accessibility bus on demand, as a desktop's does.
# With each
# program in front and nobody touching anything, once `orvhelper` has come
# to rest (five seconds in a row with at most one wake-up each, a minute at
# most), the context switches of all its threads, voluntary and involuntary,
# are counted over SECONDS (30 by default) from /proc/PID/task/*/status.
# Then Mousepad's Save As dialog is looked up by build/default's
# dialog_lookup_bench, as the watcher looks it up.
#
#   scripts/watcher-bus-bench.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build/default

BENCH_WINDOW_MANAGER=openbox
# shellcheck source=scripts/bench-system.sh
source scripts/bench-system.sh

programs=()
bus_pid=""
end_bench() {
    local pid
    for pid in "${programs[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    # orvhelper stops the data server it started as it ends.
    if [ -n "${helper:-}" ]; then
        kill -TERM "$helper" 2>/dev/null || true
        wait "$helper" 2>/dev/null || true
    fi
    [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
    cleanup
}
trap end_bench EXIT

# A session bus as a desktop's: services (the accessibility bus among them)
# start on demand.
cat >"$work/session.conf" <<EOF
<busconfig><type>session</type><listen>unix:path=$work/bus</listen>
<standard_session_servicedirs/><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
EOF
dbus-daemon --config-file="$work/session.conf" --fork --print-pid=3 3>"$work/bus.pid"
bus_pid=$(tr -d '[:space:]' <"$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
export GSETTINGS_BACKEND=keyfile
unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS
# As a Debian desktop session has it: GTK 2 programs (PCManFM) load the
# accessibility bridge, and Firefox shows its pages on the bus.
export GTK_MODULES=gail:atk-bridge GNOME_ACCESSIBILITY=1

layout=$work/layout
mkdir -p "$layout"
cp "$build/orvhelper" "$build/libOrvWindows.so" "$layout/"
ln -s "$(realpath "${BENCH_SERVER_HOME:-$build/server-home}")" "$layout/server-home"
"$layout/orvhelper" >"$work/orvhelper.log" 2>&1 &
helper=$!
sleep 2
kill -0 "$helper" 2>/dev/null || {
    echo "orvhelper ended at once:" >&2
    cat "$work/orvhelper.log" >&2
    exit 1
}
documents=$HOME/Documents
mkdir -p "$documents/Folder"
echo notes >"$documents/notes.txt"
echo plan >"$documents/Folder/plan.txt"
mkdir -p "$HOME/Desktop"
echo icon >"$HOME/Desktop/icon.txt"
echo '<html><head><title>Plan page</title></head><body>plan</body></html>' >"$documents/plan.html"
mkdir -p "$work/firefox"
cat >"$work/firefox/user.js" <<'EOF'
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.shell.checkDefaultBrowser", false);
EOF

# The shown window of the class whose title holds the text, once there is one.
window_of() {
    local window
    for _ in $(seq 300); do
        for window in $(xdotool search --onlyvisible --class "$1" 2>/dev/null || true); do
            if xdotool getwindowname "$window" 2>/dev/null | grep -q -- "$2"; then
                echo "$window"
                return
            fi
        done
        sleep 0.2
    done
}

# Brings the window of the class whose title holds the text to the front,
# waits until orvhelper rests and counts its wake-ups.
measure() {
    local what=$1 class=$2 text=$3 window before after
    window=$(window_of "$class" "$text")
    [ -n "$window" ] || {
        echo "$what: not measured, no window of $class named $text"
        return
    }
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowactivate "$window"
    wait_at_rest "$helper" 60
    before=$(switches "$helper")
    sleep "$seconds"
    after=$(switches "$helper")
    awk -v n="$((after - before))" -v s="$seconds" -v what="$what" \
        'BEGIN { printf "%s in front: %d wake-ups of orvhelper in %d s (%.2f a second)\n", what, n, s, n / s }'
}

mousepad "$documents/notes.txt" >/dev/null 2>&1 &
programs+=($!)
measure "Mousepad" Mousepad notes.txt
pcmanfm "$documents/Folder" >/dev/null 2>&1 &
folder_window=$!
measure "A PCManFM folder window" Pcmanfm Folder
# The desktop in a PCManFM of its own, as a session starts it.
kill "$folder_window"
wait "$folder_window" 2>/dev/null || true
pcmanfm --desktop >/dev/null 2>&1 &
programs+=($!)
measure "PCManFM's desktop" Pcmanfm pcmanfm
firefox-esr --profile "$work/firefox" "file://$documents/plan.html" >/dev/null 2>&1 &
programs+=($!)
measure "Firefox" firefox-esr "Plan page"

# More programs on the bus (eight at least), and Mousepad's save dialog in
# front.
for program in gedit abiword gnumeric geany zathura; do
    "$program" >/dev/null 2>&1 &
    programs+=($!)
done
address=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress | sed "s/^('\(.*\)',)$/\1/")
on_bus() {
    gdbus call --address "$address" --dest org.a11y.atspi.Registry \
        --object-path /org/a11y/atspi/accessible/root \
        --method org.a11y.atspi.Accessible.GetChildren | grep -o "'/org/a11y" | wc -l
}
for _ in $(seq 120); do
    [ "$(on_bus)" -lt 8 ] || break
    sleep 0.5
done
window=$(window_of Mousepad notes.txt)
xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers ctrl+shift+s
dialog=""
for _ in $(seq 300); do
    dialog=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -n 1 || true)
    [ -z "$dialog" ] || break
    sleep 0.2
done
[ -n "$dialog" ] || {
    echo "Mousepad showed no Save As dialog" >&2
    exit 1
}
echo "programs on the accessibility bus: $(on_bus)"
ORVANE_BENCH_DIALOG_PROCESS=$(xdotool getwindowpid "$window") ORVANE_BENCH_DIALOG_TITLE="Save As" \
    "$build/platform/desktop/atspi/bench/dialog_lookup_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
