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
# The build is its owner's: another user of this tree, who cannot write the
# build folder (or the tree, before there is one), runs what was built, and
# gets a first run and a store of their own all the same.
if [ -e "$build" ]; then
    writable=$build
else
    writable=$root
fi
if [ ! -w "$writable" ]; then
    owner=$(stat -c %U "$writable")
    if $headless; then
        echo "scripts/run.sh --headless runs the end-to-end test, which writes into $build;" \
            "that folder is $owner's, not yours: ask $owner to run it, or run it in a copy of" \
            "the tree of your own (git clone $root)." >&2
        exit 1
    fi
    if [ ! -x "$build/orvane" ] || [ ! -x "$build/launcher/register_java" ] ||
        [ ! -x "$build/platform/mapi/sample/generate_maildir" ]; then
        echo "Orvane is not built in $build, and $writable is $owner's, not yours to build in:" \
            "ask $owner to run scripts/run.sh once, or run it in a copy of the tree of your own" \
            "(git clone $root)." >&2
        exit 1
    fi
    echo "$build is $owner's: Orvane starts as $owner last built it, without building" \
        "(to build, ask $owner, or use a copy of the tree of your own)."
else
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
    # Evolution loads the add-in from its own modules folder.
    scripts/evolution-module.sh install ||
        echo "Evolution will not report the mail you read: its Orvane module is not installed." >&2
fi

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

# The user's runtime folder, where the system's windows live, found as its
# programs find it: $ORVANE_RUNTIME_DIR, else $XDG_RUNTIME_DIR/orvane (an
# absolute one), else ~/.orvane-runtime. Reads NAME=value lines.
runtime_folder_in() {
    awk -F= '
        { value[$1] = substr($0, length($1) + 2) }
        END {
            if (value["ORVANE_RUNTIME_DIR"] != "") print value["ORVANE_RUNTIME_DIR"]
            else if (substr(value["XDG_RUNTIME_DIR"], 1, 1) == "/") print value["XDG_RUNTIME_DIR"] "/orvane"
            else print value["HOME"] "/.orvane-runtime"
        }'
}
own_runtime=$(env | runtime_folder_in)

# This user's own system still running: orvane and the watcher of this build
# that work in this user's runtime folder, and the data server that holds
# this user's store, one "pid name" a line. Another user's, or the same
# user's with other folders, are not this one.
running_programs() {
    python3 - "$build" "$own_runtime" "${XDG_DATA_HOME:-}" <<'EOF'
import os
import sys

build, runtime, data_home = sys.argv[1:]
if not data_home.startswith("/"):
    data_home = os.path.join(os.environ["HOME"], ".local", "share")
lock = os.path.join(data_home, "orvane", "standin.lock")


def runtime_of(pid):
    env = dict(entry.split("=", 1) for entry in open(f"/proc/{pid}/environ", "rb").read().decode(
        "utf-8", "replace").split("\0") if "=" in entry)
    if env.get("ORVANE_RUNTIME_DIR"):
        return env["ORVANE_RUNTIME_DIR"]
    if env.get("XDG_RUNTIME_DIR", "").startswith("/"):
        return os.path.join(env["XDG_RUNTIME_DIR"], "orvane")
    return os.path.join(env.get("HOME", ""), ".orvane-runtime")


for pid in filter(str.isdigit, os.listdir("/proc")):
    # Processes come and go while the list is read.
    try:
        if os.stat(f"/proc/{pid}").st_uid != os.getuid():
            continue
        exe = os.readlink(f"/proc/{pid}/exe")
        if exe in (f"{build}/orvane", f"{build}/orvhelper") and runtime_of(pid) == runtime:
            print(pid, os.path.basename(exe))
    except (OSError, ValueError):
        pass
# The data server names itself in its store's lock for as long as it runs.
try:
    server = open(lock, encoding="ascii").readline().strip()
    if os.stat(f"/proc/{server}").st_uid == os.getuid() and \
            b"org.apache.tomcat.startup.Tomcat" in open(f"/proc/{server}/cmdline", "rb").read().split(b"\0"):
        print(server, "data server")
except (OSError, ValueError):
    pass
EOF
}

# This user's orvane when it runs already, in this user's runtime folder
# (where a second one would find its window). Every start asks, so the
# processes are read without a program started for each.
running_orvane() {
    local entry name
    for entry in /proc/[0-9]*; do
        read -r name 2>/dev/null <"$entry/comm" || continue
        if [ "$name" = orvane ] && [ -O "$entry" ] &&
            [ "$(tr '\0' '\n' <"$entry/environ" 2>/dev/null | runtime_folder_in)" = "$own_runtime" ]; then
            echo "${entry#/proc/}"
        fi
    done
}

already=$(running_orvane)
if [ -n "$already" ]; then
    echo "Orvane already runs (process $already); its window comes to the front."
    exec "$build/orvane"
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
