#!/usr/bin/env bash
# Runs every fuzz target in BUILD/bin on its seed corpus, a fixed number of runs
# from a fixed seed so that a run repeats exactly (bounded in time as well).
# A crash fails the run and leaves the input in BUILD/fuzz_artifacts/.
set -uo pipefail
build=${1:-build/fuzz}
runs=${KL_FUZZ_RUNS:-100000}
seconds=${KL_FUZZ_SECONDS:-60}
shopt -s nullglob
mkdir -p "$build/fuzz_artifacts"
ran=0
failed=0
for f in "$build"/bin/fuzz_*; do
  name=$(basename "$f")
  corpus="$build/fuzz_corpus/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  seeds="$build/fuzz_seeds/$name"
  [ -d "$seeds" ] || seeds=""
  log="$build/fuzz_artifacts/$name.log"
  echo "-- $name ($runs runs, at most ${seconds}s)"
  if "$f" -seed=1 -runs="$runs" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/fuzz_artifacts/$name-" "$corpus" $seeds > "$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log" | head -n 2
  else
    echo "FAILED: $name (input and log in $build/fuzz_artifacts/)"
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
  ran=$((ran + 1))
done
echo "fuzz targets run: $ran, failed: $failed"
[ "$failed" -eq 0 ]
