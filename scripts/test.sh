#!/usr/bin/env bash
# Checks the formatting, builds everything, runs clang-tidy and every test:
# the whole suite in the default build, the threaded tests again under
# ThreadSanitizer, then every fuzz target briefly, one per core at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
# Every C and C++ file of the tree is as clang-format (.clang-format) leaves it.
git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' |
    xargs -0 -P "$jobs" -n 50 clang-format --dry-run --Werror

cmake --preset default
cmake --build --preset default -j "$jobs"
# Every file of the tree the default build compiles, with the headers of the
# tree it includes, passes the checks of .clang-tidy; generated sources
# (build/) are left out.
run-clang-tidy -quiet -j "$jobs" -p build/default "^$PWD/(?!build/)"
ctest --preset default -j "$jobs"

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

# A fixed seed keeps this run repeatable; longer runs with fresh seeds
# (scripts/fuzz.sh alone) are where new inputs are searched for.
ORVANE_FUZZ_JOBS="$jobs" ORVANE_FUZZ_SEED=1 scripts/fuzz.sh 30
