#!/usr/bin/env bash
# Runs a benchmark over a generated Maildir of 10,000 messages and then
# "notmuch new" over a copy of the same tree, in the same run, so the two
# rates can be compared. Installs Debian's notmuch when it is missing (root
# or sudo needed then); it is needed for these comparisons only.
#   beside_notmuch.sh BUILD_DIR TITLE BENCH_PROGRAM
# The benchmark program is given --maildir DIR and the tabular counters.
set -euo pipefail
build=$1
title=$2
bench=$3
generator=$build/platform/mapi/bench/maildir_bench
[ -x "$generator" ] || cmake --build "$build" --target maildir_bench
if ! command -v notmuch >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y notmuch >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" --generate "$work/Maildir"
cp -a "$work/Maildir" "$work/Copy"
count=$(find "$work/Maildir" -type f -path '*/cur/*' -o -type f -path '*/new/*' | wc -l)
echo "messages: $count"

echo "== $title"
"$bench" --maildir "$work/Maildir" --benchmark_counters_tabular=true

echo "== notmuch new (full-text index of the copy)"
cat >"$work/notmuch-config" <<CONFIG
[database]
path=$work/Copy
[new]
tags=
CONFIG
start=$(date +%s.%N)
NOTMUCH_CONFIG="$work/notmuch-config" notmuch new --quiet
end=$(date +%s.%N)
awk -v n="$count" -v s="$start" -v e="$end" \
  'BEGIN { printf "notmuch new: %.2f s, %.0f messages/s\n", e - s, n / (e - s) }'
