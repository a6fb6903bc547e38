#!/usr/bin/env bash
# Builds Orvane and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

echo "Orvane is built in build/default. No program runs on its own yet."
