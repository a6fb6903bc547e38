#!/usr/bin/env bash
# How long scripts/run.sh prepares on a built tree, from its start to where
# it would start orvane, against the same run's floor: a no-op
# `cmake --build`. Rounds interleave the two; medians and extremes in
# milliseconds. A private home keeps the user's folders out of it.
#
#   scripts/run-prepare-bench.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
export ORVANE_RUN_PREPARE_ONLY=1

# Milliseconds the command takes, its output dropped.
milliseconds() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f\n", (b - a) * 1000 }'
}

summary() {
    sort -n | awk '{ v[NR] = $1 } END { printf "median %d ms (%d-%d)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# The first run builds what is missing and makes the home's first-run default.
scripts/run.sh >/dev/null
prepare=()
floor=()
for _ in $(seq "$rounds"); do
    prepare+=("$(milliseconds scripts/run.sh)")
    floor+=("$(milliseconds cmake --build --preset default -j "$(nproc)")")
done
echo "scripts/run.sh up to where orvane starts: $(printf '%s\n' "${prepare[@]}" | summary)"
echo "no-op cmake --build (floor):              $(printf '%s\n' "${floor[@]}" | summary)"
