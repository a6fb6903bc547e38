#!/usr/bin/env bash
# Builds Orvane and starts it: the machine's Java runtimes are recorded in
# the user's registry, the data server is started through its server home's
# launcher (startup -start) on port 15153 (or ORVANE_STANDIN_PORT), and
# stopped with startup -stop when this script ends (Ctrl-C). Exits non-zero
# when the server does not come up or does not stop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

home="$PWD/build/default/server-home"
startup="$home/bin/startup"
port_file="$home/logs/standin.port"
server_log="$home/logs/standin.log"
launch_log="$home/logs/startup.log"
# A cold Java runtime on a busy machine can take a while; so can a stop that
# waits for a server still starting.
start_seconds=90
stop_seconds=90

# True when the server named by the port file answers a call.
server_answers() {
    [ -f "$port_file" ] || return 1
    local port
    port="$(cat "$port_file" 2>/dev/null)" || return 1
    timeout 10 python3 -c 'import sys, xmlrpc.client
xmlrpc.client.ServerProxy(sys.argv[1]).Echo.echo(1)' "http://127.0.0.1:$port/XMLRPC/RPC" \
        >/dev/null 2>&1
}

# Prints why the server did not start, from the launch log and its own log.
explain_failure() {
    grep -h '^startup: ' "$launch_log" 2>/dev/null || true
    grep -h '^orvane-standin: ' "$server_log" 2>/dev/null || true
}

wait_until_up() {
    local deadline=$((SECONDS + start_seconds))
    while ((SECONDS < deadline)); do
        if server_answers; then
            return 0
        fi
        if grep -qs '^startup: ' "$launch_log" || grep -qs 'cannot serve' "$server_log"; then
            return 1
        fi
        sleep 0.2
    done
    echo "No answer within $start_seconds seconds." >&2
    return 1
}

# True while a Java runtime runs this home's server (a start, not a stop).
server_running() {
    local file cmdline
    for file in /proc/[0-9]*/cmdline; do
        # Processes come and go while the list is read.
        cmdline="$({ tr '\0' ' ' <"$file"; } 2>/dev/null)" || continue
        case "$cmdline" in
        *"-Dtomcat.home=$home "*"org.apache.tomcat.startup.Tomcat ") return 0 ;;
        esac
    done
    return 1
}

wait_until_stopped() {
    local deadline=$((SECONDS + stop_seconds))
    while ((SECONDS < deadline)); do
        if [ ! -f "$port_file" ] && ! server_running; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

stop_server() {
    trap - INT TERM EXIT
    # The sleep of the wait below, however far it got.
    kill $(jobs -p) 2>/dev/null || true
    echo "Stopping the data server"
    "$startup" -stop
    if ! wait_until_stopped; then
        echo "The data server did not stop within $stop_seconds seconds; see $server_log." >&2
        exit 1
    fi
    exit 0
}

# The install step: record the machine's Java runtimes where startup looks
# for them. Without them startup runs the java found in PATH.
build/default/launcher/register_java ||
    echo "Java runtimes not recorded; startup will use java from PATH"

# Messages of an earlier run would read as this run's.
rm -f "$server_log"
# A stop waits for a server that is still starting, and touches nothing when
# none is, so an interrupted start is stopped too.
trap stop_server INT TERM EXIT
echo "Starting the data server on http://127.0.0.1:${ORVANE_STANDIN_PORT:-15153}/XMLRPC/RPC"
"$startup" -start -echo
if ! wait_until_up; then
    trap - INT TERM EXIT
    echo "The data server did not start." >&2
    explain_failure >&2
    # A server still starting is stopped too; the stop touches nothing else.
    "$startup" -stop
    wait_until_stopped || true
    echo "The command startup ran is in $launch_log, the server's messages in $server_log." >&2
    exit 1
fi
echo "The data server answers on port $(cat "$port_file")."
echo "The command it runs is in $launch_log. Ctrl-C stops it."
while :; do
    sleep 3600 &
    wait $! || true
done
