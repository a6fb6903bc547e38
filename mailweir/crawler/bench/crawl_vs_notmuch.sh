#!/usr/bin/env bash
# Messages per second: the crawler crawling a generated Maildir of 10,000
# messages into a counting server interface, beside "notmuch new" indexing
# a copy of the same folder, in the same run.
#   mailweir/crawler/bench/crawl_vs_notmuch.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build/default}
bench=$build/mailweir/crawler/bench/crawl_bench
[ -x "$bench" ] || cmake --build "$build" --target crawl_bench
exec platform/mapi/bench/beside_notmuch.sh "$build" "crawler (nouns into a counting server interface)" "$bench"
