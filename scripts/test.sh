#!/usr/bin/env bash
# Set up, then build once under AddressSanitizer + UndefinedBehaviorSanitizer
# and run every test there; build the programs (kerbline, the tools, the
# benchmarks) in the Release tree the run command uses, without their tests;
# run the fuzz targets for one bounded time when clang is present. Ends with the
# seconds each stage took and the number of tests run; exits non-zero when a
# stage failed (a failing test does not stop the later builds).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${KL_JOBS:-$(nproc)}
# Twice as many tests at once as cores: a run of the game leaves its core idle
# while its threads hand the turn to each other, and a windowed run waits for
# the real retrace, so one test a core leaves part of each core unused.
test_jobs=${KL_TEST_JOBS:-$((jobs * 2))}
asan_dir=build/ci-asan
release_dir=build/release
fuzz_dir=build/fuzz

stage_names=()
stage_seconds=()
stage_cpu=()
stage_results=()
failed=0
ctest_summary=""

# Sets children_cpu_now to the CPU seconds (user and system) the finished
# children of this shell have used so far: ctest, the compilers and every run
# they waited for. It must run in this shell, not in a $(...) subshell, which
# would count only its own children.
children_cpu_now=0
children_cpu() {
  local file
  file=$(mktemp)
  times >"$file"
  children_cpu_now=$(sed -n 2p "$file" | awk '{ split($1, u, "m"); split($2, s, "m"); sub("s", "", u[2]);
    sub("s", "", s[2]); printf "%d\n", u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
  rm -f "$file"
}

# stage NAME COMMAND...: runs one stage, timing it: wall seconds and the CPU
# seconds of its processes (what a machine with fewer cores has to find).
stage() {
  local name=$1
  shift
  echo "== $name"
  local start=$SECONDS cpu_start
  children_cpu
  cpu_start=$children_cpu_now
  "$@"
  local rc=$?
  children_cpu
  stage_names+=("$name")
  stage_seconds+=($((SECONDS - start)))
  stage_cpu+=($((children_cpu_now - cpu_start)))
  if [ "$rc" -eq 0 ]; then stage_results+=(ok); else stage_results+=("FAILED ($rc)"); failed=1; fi
  return "$rc"
}

# Each stage's share of the 30 minutes CI has on a two-core machine from a cold
# cache; a stage past its share is named at the end, so a slow change is seen
# before the whole run outgrows the limit.
# The fuzz stage's share holds its two-core budget and its targets' start-up
# (scripts/run_fuzzers.sh); a bigger machine gives it a bigger budget, and the
# stage is held to that with the same room.
declare -A stage_share=([setup]=60 [layering]=30 ["sanitizer build"]=780 ["sanitizer tests"]=540
  ["release build"]=150 ["fuzz build"]=120 [fuzz]=120)
fuzz_share_here=$(($(bash scripts/run_fuzzers.sh --budget-for "${KL_FUZZ_JOBS:-$(nproc)}") * 6 / 5))

# The ten slowest tests of the sanitizer run, from ctest's own lines.
slowest_tests() {
  local log=$asan_dir/ctest.log
  [ -f "$log" ] || return 0
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) [ .*]*[A-Za-z*][A-Za-z *]* *\([0-9.]*\) sec$/\2 \1/p' "$log" |
    sort -rn | head -n 10 | while read -r secs name; do printf '    %8ss  %s\n' "$secs" "$name"; done
}

summary() {
  echo
  echo "== timings (${jobs} jobs, ${test_jobs} tests at once; wall and CPU seconds)"
  local i total=0 cpu_total=0 two_cores=0 over=()
  for i in "${!stage_names[@]}"; do
    printf '  %-22s %6ss %7ss cpu  %s\n' "${stage_names[$i]}" "${stage_seconds[$i]}" "${stage_cpu[$i]}" "${stage_results[$i]}"
    total=$((total + stage_seconds[i]))
    cpu_total=$((cpu_total + stage_cpu[i]))
    local share=${stage_share[${stage_names[$i]}]:-0}
    # Two cores can do no better than half a stage's CPU seconds (and the
    # stages that cannot keep both busy do worse), but the fuzz stage runs for
    # its budget, which two cores make smaller than this machine's.
    if [ "${stage_names[$i]}" = fuzz ]; then
      two_cores=$((two_cores + share))
      [ "$fuzz_share_here" -le "$share" ] || share=$fuzz_share_here
    else
      two_cores=$((two_cores + stage_cpu[i] / 2))
    fi
    if [ "$share" -gt 0 ] && [ "${stage_seconds[$i]}" -gt "$share" ]; then
      over+=("${stage_names[$i]} took ${stage_seconds[$i]}s, over its share of ${share}s")
    fi
  done
  printf '  %-22s %6ss %7ss cpu\n' total "$total" "$cpu_total"
  # The figure to hold against the 1800s.
  echo "  on two cores: at least ${two_cores}s"
  [ "$total" -le 1800 ] || over+=("the whole run took ${total}s")
  [ "$two_cores" -le 1800 ] || over+=("the whole run needs at least ${two_cores}s")
  if [ ${#over[@]} -gt 0 ]; then
    for i in "${over[@]}"; do echo "  warning: $i (of 1800s on two cores)"; done
    echo "  slowest tests:"
    slowest_tests
  fi
  local count whole=0 binaries=0
  count=$(sed -n 's/.* tests\? failed out of \([0-9]*\).*/\1/p' <<<"$ctest_summary")
  # A subsystem's binary is one ctest test (KL_TEST_WHOLE): its tests are
  # counted from the report it leaves.
  if compgen -G "$asan_dir/gtest/*.xml" >/dev/null; then
    binaries=$(compgen -G "$asan_dir/gtest/*.xml" | wc -l)
    whole=$(sed -n 's/^<testsuites tests="\([0-9]*\)".*/\1/p' "$asan_dir"/gtest/*.xml | awk '{s += $1} END {print s + 0}')
  fi
  if [ -n "$count" ] && [ "$binaries" -gt 0 ]; then
    echo "  tests run: $((count - binaries + whole)) (${count} ctest tests, ${binaries} of them whole binaries of ${whole} tests)"
  else
    echo "  tests run: ${count:-none}"
  fi
  # ctest's own closing line last, as it was printed.
  [ -n "$ctest_summary" ] && echo "$ctest_summary"
}
trap summary EXIT

run_ctest() {
  local log=$asan_dir/ctest.log
  rm -rf "$asan_dir/gtest"
  # Thread-local storage is scanned for pointers (the leak checker's default,
  # given here as the choice it is): the blocks only TLS holds (SDL's, GLib's,
  # the loader's) are then no leaks, so a clean run matches no suppression by
  # name and never starts the symbolizer at its exit, which cost each run of
  # the game a quarter of its time. The storage the libraries loaded later
  # make for a thread (the GL driver's LLVM) is not tracked
  # (intercept_tls_get_addr=0): this clang's tracking misreads LLVM's block
  # on the drawing thread on a loaded machine, and its leak checker then
  # faults at the exit of a drawn run ("Tracer caught signal 11").
  LSAN_OPTIONS=use_tls=1:print_suppressions=0:suppressions=$PWD/scripts/lsan_suppressions.txt \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan_dir" -j "$test_jobs" --output-on-failure --timeout 600 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  ctest_summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of' "$log" | tail -n 1)
  [ -n "$ctest_summary" ] || rc=1
  return "$rc"
}

build_tree() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

# The fuzz targets only: the tests ran above, and the Release tree wrote the
# seed corpora (KL_FUZZ_SEEDS) with the tool libraries it builds anyway, so
# this tree builds no seed writer nor the tool libraries only they need. Unity
# batches as in the sanitizer tree (the same files kept apart), and line tables
# only: a finding's stack trace needs no more.
build_fuzzers() {
  cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKL_BENCH=OFF -DKL_FUZZ=ON -DKL_FUZZ_SEEDS=OFF -DKL_TESTS=OFF \
    -DKL_UNITY=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only >/dev/null || return
  local fuzzers
  fuzzers=$(ninja -C "$fuzz_dir" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
  [ -z "$fuzzers" ] || cmake --build "$fuzz_dir" -j "$jobs" --target $fuzzers
}

stage setup bash scripts/setup.sh || exit 1
stage layering python3 scripts/check_layering.py || exit 1
# The sanitizer build uses clang where it is installed: it compiles the
# instrumented tests in about half GCC's time (GCC's warnings come from the
# Release build). Line tables are all the sanitizers' reports need.
sanitizer_compiler=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
if command -v clang++ >/dev/null 2>&1; then
  sanitizer_compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only)
fi
# The sanitizer and Release trees compile in unity batches (KL_UNITY,
# cmake/kerbline.cmake).
# Each subsystem's test binary runs whole, as one ctest test (KL_TEST_WHOLE).
stage "sanitizer build" build_tree "$asan_dir" -DCMAKE_BUILD_TYPE=Debug -DKL_SANITIZE=ON -DKL_BENCH=OFF -DKL_UNITY=ON \
  -DKL_TEST_WHOLE=ON "${sanitizer_compiler[@]}" || exit 1
stage "sanitizer tests" run_ctest
# Where the fuzz stage follows, the Release tree writes its seed corpora too.
fuzz_seeds=OFF
command -v clang++ >/dev/null 2>&1 && fuzz_seeds=ON
stage "release build" build_tree "$release_dir" -DCMAKE_BUILD_TYPE=Release -DKL_BENCH=ON -DKL_TESTS=OFF -DKL_UNITY=ON \
  -DKL_FUZZ_SEEDS=$fuzz_seeds
if [ "$fuzz_seeds" = ON ]; then
  stage "fuzz build" build_fuzzers && stage fuzz bash scripts/run_fuzzers.sh "$fuzz_dir" "$release_dir/fuzz_seeds"
fi
exit "$failed"
