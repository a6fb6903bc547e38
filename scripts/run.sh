#!/usr/bin/env bash
# Builds Orvane and starts it: for now the stand-in data server, in the
# foreground on port 15153 (Ctrl-C stops it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

home=build/default/server-home
java="${JAVA_HOME:-/usr/lib/jvm/default-java}/bin/java"
[ -x "$java" ] || java=java
echo "Starting the stand-in data server on http://127.0.0.1:15153/XMLRPC/RPC"
exec "$java" "-Dtomcat.home=$PWD/$home" "-Djava.library.path=$PWD/$home/lib" \
    -cp "$home/lib/orvane-standin.jar" org.apache.tomcat.startup.Tomcat -start
