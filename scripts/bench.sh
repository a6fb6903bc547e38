#!/usr/bin/env bash
# Builds and runs the benchmarks; their figures go into the README's
# performance section.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target benchmarks
for b in $(find build/default -type f -perm -u+x -name '*_bench' | sort); do
  echo "== $b"
  "$b" "$@"
done
echo "== scripts/run-prepare-bench.sh"
scripts/run-prepare-bench.sh
