#!/usr/bin/env bash
# Checks the formatting, builds everything, runs clang-tidy and every test:
# the whole suite in the default build, the threaded tests again under
# ThreadSanitizer, then every fuzz target briefly, two per core at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)

# Everything is built and tested in build/: a user who cannot write there (a
# tree another user owns) is told whose it is, before anything starts.
writable=$root
for folder in build build/default; do
    [ ! -e "$folder" ] || writable=$root/$folder
done
if [ ! -w "$writable" ]; then
    echo "scripts/test.sh builds and tests in $root/build; $writable is $(stat -c %U "$writable")'s," \
        "not yours: run it as that user, or in a copy of the tree of your own (git clone $root)." >&2
    exit 1
fi
scripts/setup.sh

jobs=$(nproc)
# Every C and C++ file of the tree is as clang-format (.clang-format) leaves it.
# git reads the file list of a tree another user owns only when told the
# tree is safe; this run builds and runs the tree's own code anyway.
git -c safe.directory="$root" ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' |
    xargs -0 -P "$jobs" -n 50 clang-format --dry-run --Werror

# A suite spends most of its time waiting on windows, servers and child
# programs, so each runs in the background while a step that keeps the
# cores busy runs beside it; its output is shown once both have ended, and
# either one failing fails the run.
suite=""
trap '[[ -z $suite ]] || kill "$suite" 2>/dev/null; exit 130' INT TERM
start_suite() {
  ctest --preset "$1" -j "$jobs" >"build/$1/suite.log" 2>&1 &
  suite=$!
}
end_suite() {
  local status=0
  wait "$suite" || status=$?
  suite=""
  cat "build/$1/suite.log"
  # A failing test's output can run to thousands of lines of the programs it
  # ran; its checks that failed are repeated last, where a reader of the
  # run's end finds them.
  if (( status != 0 )); then
    echo "== what failed in the $1 suite =="
    awk '/Test +#[0-9]+: .*\*\*\*/ { name = $0; sub(/^.*Test +#[0-9]+: /, "", name);
                                      sub(/ \.\.\..*$/, "", name); print "-- " name; left = 0 }
         /: Failure$/ { left = 12 }
         left > 0 { print; left-- }' "build/$1/suite.log"
  fi
  return "$status"
}

failed=0
cmake --preset default
cmake --build --preset default -j "$jobs"
start_suite default
# Every file of the tree the default build compiles, with the headers of the
# tree it includes, passes the checks of .clang-tidy; generated sources
# (build/) are left out, and a file two targets compile is checked once.
scripts/tidy_database.py build/default build/default/tidy
run-clang-tidy -quiet -j "$jobs" -p build/default/tidy "^$PWD/(?!build/)" || failed=1
end_suite default || failed=1
(( failed == 0 )) || exit 1

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
start_suite tsan
# scripts/fuzz.sh below finds the fuzz targets built.
{ cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs"; } || failed=1
end_suite tsan || failed=1
(( failed == 0 )) || exit 1

# A fixed seed keeps this run repeatable; longer runs with fresh seeds
# (scripts/fuzz.sh alone) are where new inputs are searched for. Twice as
# many targets as cores run at once: each still runs its 30 s from its
# seeds, and the whole set takes half the time.
ORVANE_FUZZ_JOBS=$((2 * jobs)) ORVANE_FUZZ_SEED=1 scripts/fuzz.sh 30
