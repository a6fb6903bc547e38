#!/usr/bin/env bash
# Messages per second: the Maildir provider listing and parsing a generated
# Maildir of 10,000 messages, beside "notmuch new" indexing a copy of the
# same folder, in the same run.
#   platform/mapi/bench/maildir_vs_notmuch.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build/default}
bench=$build/platform/mapi/bench/maildir_bench
[ -x "$bench" ] || cmake --build "$build" --target maildir_bench
exec platform/mapi/bench/beside_notmuch.sh "$build" "Maildir provider" "$bench"
