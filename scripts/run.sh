#!/usr/bin/env bash
# Set up, build the release tree with the sample disc, and run kerbline on it.
# Extra arguments go to kerbline (for example --frames 600).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKL_BENCH=OFF >/dev/null
cmake --build build/release --target kerbline
exec build/release/bin/kerbline --disc build/release/disc "$@"
