#!/usr/bin/env bash
# Builds Orvane when needed and runs it as a user would. A first run gets a
# default in the user's folders wherever the user has none of their own:
# sample mail (a generated Maildir++ tree) with a mail profile naming it, and
# a Documents folder. Then orvane starts; it starts the desktop watcher,
# which starts the data server, and its setup wizard gathers the mail.
# Without a display the system runs on a virtual one (Xvfb). Ctrl-C ends
# orvane, which ends the rest; exits non-zero when one of the system's
# programs is still running afterwards.
#
#   scripts/run.sh              the system on this display (or on Xvfb)
#   scripts/run.sh --headless   the scripted first run, offscreen, in
#                               temporary folders; prints its screenshots
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)

headless=false
case "${1:-}" in
"") ;;
--headless) headless=true ;;
*)
    echo "usage: scripts/run.sh [--headless]" >&2
    exit 2
    ;;
esac

build="$root/build/default"
# Each step of the preparation runs only when what it makes is not up to
# date. The packages are checked again once the list or the installed
# packages changed since the last check passed.
packages_checked="$build/.packages-checked"
if [ ! "$packages_checked" -nt scripts/packages.txt ] ||
    [ ! "$packages_checked" -nt /var/lib/dpkg/status ]; then
    scripts/setup.sh
    mkdir -p "$build"
    touch "$packages_checked"
fi
# A configured build folder needs only the build: ninja configures again by
# itself when a CMake file changed, but not when the presets did.
if [ ! -f "$build/build.ninja" ] || [ CMakePresets.json -nt "$build/CMakeCache.txt" ]; then
    cmake --preset default >/dev/null
fi
cmake --build --preset default -j "$(nproc)"

home="$build/server-home"
# The watcher stops the data server with startup -stop, which may wait for a
# server still starting on a cold, busy machine.
stop_seconds=120

if $headless; then
    # The end-to-end test is the scripted first run: the wizard gathers a
    # generated Maildir, a crawled message is made active, a document is
    # renamed, and the pictures of the wizard and the window are kept.
    ctest --preset default -L e2e --output-on-failure
    echo "Screenshots of the run:"
    ls -1 "$build"/screenshots/system-*.png
    exit 0
fi

# The system's processes of this build: orvane, the watcher and the data
# server of this server home, one "pid name" a line.
running_programs() {
    python3 - "$build" "$home" <<'EOF'
import os
import sys

build, home = sys.argv[1:]
server = f"-Dtomcat.home={home}".encode()
for pid in filter(str.isdigit, os.listdir("/proc")):
    # Processes come and go while the list is read.
    try:
        exe = os.readlink(f"/proc/{pid}/exe")
        if exe in (f"{build}/orvane", f"{build}/orvhelper"):
            print(pid, os.path.basename(exe))
        elif server in open(f"/proc/{pid}/cmdline", "rb").read().split(b"\0"):
            print(pid, "data server")
    except OSError:
        pass
EOF
}

# This build's orvane when it runs already. Every start asks, so the
# processes' names are read without a program started for each.
running_orvane() {
    local entry name
    for entry in /proc/[0-9]*; do
        read -r name 2>/dev/null <"$entry/comm" || continue
        if [ "$name" = orvane ] && [ "$(readlink "$entry/exe" 2>/dev/null)" = "$build/orvane" ]; then
            echo "${entry#/proc/}"
        fi
    done
}

already=$(running_orvane)
if [ -n "$already" ]; then
    echo "Orvane already runs (process $already); its window comes to the front."
    "$build/orvane" || true
    exit 0
fi

# The install step: record the machine's Java runtimes where startup looks
# for them. Without them startup runs the java found in PATH.
"$build/launcher/register_java" ||
    echo "Java runtimes not recorded; startup will use java from PATH"
scripts/first-run-default.sh "$build/platform/mapi/sample/generate_maildir"
# Where scripts/run-prepare-bench.sh stops timing: what follows starts the system.
[ -z "${ORVANE_RUN_PREPARE_ONLY:-}" ] || exit 0

# shellcheck source=scripts/virtual-display.sh
. "$root/scripts/virtual-display.sh"
wm_pid=""
stop_xvfb() {
    if [ -n "$wm_pid" ]; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    fi
    stop_virtual_display
}
trap stop_xvfb EXIT
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # Only this user's programs reach it: they are given its cookie
    # (XAUTHORITY), in a file no one else can read.
    if ! start_virtual_display 1280x800x24; then
        echo "No display, and Xvfb did not start; scripts/run.sh --headless runs offscreen." >&2
        exit 1
    fi
    # A bare X server has no window manager: no title bars, no size limits.
    if command -v openbox >/dev/null; then
        setsid openbox >/dev/null 2>&1 &
        wm_pid=$!
    else
        echo "openbox is missing (scripts/setup.sh installs it); windows get no title bars." >&2
    fi
    echo "No display: Orvane runs on the virtual display $DISPLAY (Xvfb, with openbox)."
    echo "To see it and use it: x11vnc -display $DISPLAY -auth $XAUTHORITY -localhost (Debian package x11vnc),"
    echo "then a VNC viewer on localhost:5900."
fi

"$build/orvane" &
orvane_pid=$!
echo "Orvane runs (process $orvane_pid). Closing its window or Ctrl-C ends it."
echo "When its window stays behind the start-up picture, the data server did not come up:"
state_home=${XDG_STATE_HOME:-}
case $state_home in /*) ;; *) state_home="$HOME/.local/state" ;; esac
echo "see $state_home/orvane/startup.log (lines starting with startup:) and $state_home/orvane/standin.log."
forward_stop() {
    echo "Ending Orvane"
    kill -TERM "$orvane_pid" 2>/dev/null || true
}
trap forward_stop INT TERM
# wait returns early whenever a signal arrives; the loop waits on.
while kill -0 "$orvane_pid" 2>/dev/null; do
    wait "$orvane_pid" || true
done
trap - INT TERM

deadline=$((SECONDS + stop_seconds))
left=$(running_programs)
while [ -n "$left" ] && ((SECONDS < deadline)); do
    sleep 0.5
    left=$(running_programs)
done
if [ -n "$left" ]; then
    echo "Still running $stop_seconds seconds after Orvane ended:" >&2
    echo "$left" >&2
    exit 1
fi
echo "Orvane ended; none of its programs is left running."
