#!/usr/bin/env bash
# Builds Orvane and starts it: the machine's Java runtimes are recorded in
# the user's registry, the data server is started through its server home's
# launcher (startup -start) on port 15153, and stopped with startup -stop
# when this script ends (Ctrl-C).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

home="$PWD/build/default/server-home"
startup="$home/bin/startup"

stop_server() {
    trap - INT TERM EXIT
    if [ -n "${sleeper:-}" ]; then
        kill "$sleeper" 2>/dev/null || true
    fi
    echo "Stopping the data server"
    "$startup" -stop
    exit 0
}

# The install step: record the machine's Java runtimes where startup looks
# for them. Without them startup runs the java found in PATH.
build/default/launcher/register_java ||
    echo "Java runtimes not recorded; startup will use java from PATH"

"$startup" -start -echo
trap stop_server INT TERM EXIT
echo "Starting the data server on http://127.0.0.1:${ORVANE_STANDIN_PORT:-15153}/XMLRPC/RPC"
echo "The command it runs is in $home/logs/startup.log. Ctrl-C stops it."
while :; do
    sleep 3600 &
    sleeper=$!
    wait "$sleeper" || true
done
