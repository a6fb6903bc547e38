#!/usr/bin/env bash
# Messages per second: the crawler crawling a generated Maildir of 10,000
# messages into a counting server interface, beside "notmuch new" indexing
# a copy of the same folder, in the same run. Installs Debian's notmuch when
# it is missing (root or sudo needed then); it is needed for this script only.
#   mailweir/crawler/bench/crawl_vs_notmuch.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build/default}
bench=$build/mailweir/crawler/bench/crawl_bench
generator=$build/platform/mapi/bench/maildir_bench
[ -x "$bench" ] && [ -x "$generator" ] || cmake --build "$build" --target crawl_bench maildir_bench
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

echo "== crawler (nouns into a counting server interface)"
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
