#!/usr/bin/env bash
# Set up, then build and run every test: once in a debug build, once under
# AddressSanitizer + UndefinedBehaviorSanitizer. Benchmarks and fuzz targets
# are built (fuzz targets run briefly when clang is present).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
python3 scripts/check_layering.py
jobs=$(nproc)

echo "== debug build and tests"
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKL_BENCH=ON
cmake --build build/debug -j "$jobs"
ctest --test-dir build/debug -j "$jobs" --output-on-failure --timeout 300

echo "== sanitizer build and tests"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKL_BENCH=OFF -DKL_SANITIZE=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600

if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz targets (bounded runs)"
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKL_BENCH=OFF -DKL_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  # The fuzz targets and their seed corpora only; the tests ran in the builds above.
  fuzzers=$(ninja -C build/fuzz -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\|[A-Za-z0-9_]*_fuzz_seed_corpus\): .*/\1/p' | sort -u)
  if [ -n "$fuzzers" ]; then
    cmake --build build/fuzz -j "$jobs" --target $fuzzers
  fi
  bash scripts/run_fuzzers.sh build/fuzz
fi
