#!/usr/bin/env bash
# Builds and runs the benchmarks; their figures go into docs/performance.md
# (and the few a user feels into README's performance table).
set -euo pipefail
cd "$(dirname "$0")/.."
# The gathering's benchmarks time Debian's notmuch beside it; the system and
# its tests never run it, so it is not among the set-up's packages.
scripts/setup.sh notmuch
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target benchmarks

# Programs that measure a case beside its floor: the repetitions of every
# case run in a random order, so a burst of load from elsewhere falls on the
# case and its floor alike, and the medians are the figures.
interleaved=(--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
    --benchmark_report_aggregates_only=true)
for b in $(find build/default -type f -perm -u+x -name '*_bench' | sort); do
    name=$(basename "$b")
    # proxy_bench runs below, against a stand-in that is warm;
    # big_legend_bench below, on the store its script gathers;
    # dialog_lookup_bench below, on the desktop its script lays out.
    [ "$name" != proxy_bench ] && [ "$name" != big_legend_bench ] &&
        [ "$name" != dialog_lookup_bench ] || continue
    echo "== $b"
    case "$name" in
    process_bench | winmsg_bench | release_pool_bench | text_conversion_bench | \
        orvane_rpc_transport_bench | loopback_bench)
        "$b" "${interleaved[@]}" "$@"
        ;;
    *) "$b" "$@" ;;
    esac
done
echo "== client/rpc/bench/proxy_bench.py"
python3 client/rpc/bench/proxy_bench.py build/default
echo "== standin/bench/flood_bench.py (the owner's calls while user nobody floods the port)"
python3 standin/bench/flood_bench.py build/default
echo "== standin/bench/call_memory_bench.py (the largest calls at once, the launcher's heap)"
python3 standin/bench/call_memory_bench.py build/default
echo "== standin/bench/gathering_bench.py (100,000 generated messages)"
python3 standin/bench/gathering_bench.py build/default
echo "== app/qt/bench/big_legend_bench.py (the owner's legend of 100,000 generated messages)"
python3 app/qt/bench/big_legend_bench.py build/default
echo "== scripts/user_path_bench.py (the owner's address typed into the real program, 10,000 / 100,000 / 300,000 messages)"
python3 scripts/user_path_bench.py --build build/default --data "${ORVANE_BENCH_DATA:-/work/bench-data}"
echo "== standin/bench/big_legend_parts_bench.py (the data server alone on that legend)"
python3 standin/bench/big_legend_parts_bench.py build/default
echo "== scripts/run-prepare-bench.sh"
scripts/run-prepare-bench.sh
echo "== scripts/startup-bench.sh"
scripts/startup-bench.sh
echo "== scripts/idle-wake-bench.sh"
scripts/idle-wake-bench.sh
echo "== scripts/watcher-bus-bench.sh"
scripts/watcher-bus-bench.sh
