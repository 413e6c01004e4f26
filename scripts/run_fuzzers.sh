#!/usr/bin/env bash
# Runs every fuzz target in BUILD/bin on its seed corpus SEEDS/<target> (SEEDS:
# the second argument, a folder of corpora another tree wrote, see KL_FUZZ_SEEDS;
# BUILD/fuzz_seeds without it), a fixed number of runs
# from a fixed seed so that a run repeats exactly. The whole stage has one time
# budget however many targets there are: as many targets run at once as there
# are cores, and each gets its share of the budget as a time limit.
# A crash fails the run and leaves the input in BUILD/fuzz_artifacts/.
#   KL_FUZZ_BUDGET  seconds of fuzzing for all targets together (default 50 a core, 100
#                   to 600: with the targets' start-up the stage keeps its 120 s share of
#                   CI's time on a two-core machine)
# run_fuzzers.sh --budget-for CORES prints the budget a machine of that many
# cores gets and runs nothing (scripts/test.sh holds the stage to it).
#   KL_FUZZ_RUNS    runs per target (default 100000)
#   KL_FUZZ_JOBS    targets at once (default: the number of cores)
#   KL_FUZZ_TIMEOUT seconds one input may take before it counts as a hang (default 30;
#                   libFuzzer's own default of 20 minutes would spend the whole budget)
set -uo pipefail
budget_for() {
  local budget=$((50 * $1))
  [ "$budget" -ge 100 ] || budget=100
  [ "$budget" -le 600 ] || budget=600
  echo "${KL_FUZZ_BUDGET:-$budget}"
}
if [ "${1:-}" = "--budget-for" ]; then
  budget_for "$2"
  exit 0
fi
build=${1:-build/fuzz}
seed_root=${2:-$build/fuzz_seeds}
# Named seeds that are not there would leave every target fuzzing from nothing, unseen.
if [ $# -ge 2 ] && [ ! -d "$seed_root" ]; then
  echo "fuzz: no seed corpora in $seed_root"
  exit 1
fi
runs=${KL_FUZZ_RUNS:-100000}
jobs=${KL_FUZZ_JOBS:-$(nproc)}
budget=$(budget_for "$jobs")
timeout=${KL_FUZZ_TIMEOUT:-30}
shopt -s nullglob
artifacts="$build/fuzz_artifacts"
mkdir -p "$artifacts"
rm -f "$artifacts"/*.failed

targets=("$build"/bin/fuzz_*)
count=${#targets[@]}
if [ "$count" -eq 0 ]; then
  echo "no fuzz targets in $build/bin"
  exit 0
fi
[ "$jobs" -ge 1 ] || jobs=1
# Targets run in rounds of `jobs`; each round gets an equal part of the budget.
# libFuzzer stops at its first whole second past -max_total_time, counted from
# the process's start: a target given N seconds takes N + 1, which the limit
# leaves room for (on two cores, 75 targets given 3 s each took 153 s of a
# 120 s budget; given 2 s, 134 s: each start and exit costs a little more).
# Past one target a second a round the budget cannot be kept, and the stage
# says so.
rounds=$(((count + jobs - 1) / jobs))
seconds=$((budget / rounds - 1))
if [ "$seconds" -lt 1 ]; then
  seconds=1
  echo "fuzz: warning: $count targets in rounds of $jobs need $((rounds * 2))s at 1s each, over the ${budget}s budget"
fi
seeded=0
for f in "${targets[@]}"; do [ ! -d "$seed_root/$(basename "$f")" ] || seeded=$((seeded + 1)); done
echo "fuzz: $count targets ($seeded with seeds from $seed_root), $jobs at once, $runs runs or ${seconds}s each (budget ${budget}s)"

run_one() {
  local f=$1 build=$2 runs=$3 seconds=$4 timeout=$5 seed_root=$6
  local name corpus seeds log
  name=$(basename "$f")
  corpus="$build/fuzz_corpus/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  seeds="$seed_root/$name"
  [ -d "$seeds" ] || seeds=""
  log="$build/fuzz_artifacts/$name.log"
  if "$f" -seed=1 -runs="$runs" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/fuzz_artifacts/$name-" "$corpus" $seeds >"$log" 2>&1; then
    echo "-- $name: $(grep -E '^Done' "$log" | head -n 1)"
  else
    echo "-- $name: FAILED"
    : >"$build/fuzz_artifacts/$name.failed"
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$build" "$runs" "$seconds" "$timeout" "$seed_root"

failed=0
for marker in "$artifacts"/*.failed; do
  name=$(basename "$marker" .failed)
  echo "FAILED: $name (input and log in $artifacts/)"
  tail -n 40 "$artifacts/$name.log"
  failed=$((failed + 1))
done
echo "fuzz targets run: $count, failed: $failed"
[ "$failed" -eq 0 ]
