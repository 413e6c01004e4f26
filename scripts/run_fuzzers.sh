#!/usr/bin/env bash
# Runs every fuzz target in BUILD/bin for a bounded time on its seed corpus.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${KL_FUZZ_SECONDS:-20}
shopt -s nullglob
ran=0
for f in "$build"/bin/fuzz_*; do
  name=$(basename "$f")
  corpus="$build/fuzz_corpus/$name"
  mkdir -p "$corpus"
  seeds="$build/fuzz_seeds/$name"
  [ -d "$seeds" ] || seeds=""
  echo "-- $name (${seconds}s)"
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" $seeds 2>&1 | tail -n 3
  ran=$((ran + 1))
done
echo "fuzz targets run: $ran"
