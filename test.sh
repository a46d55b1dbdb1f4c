#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once as built for players,
# once under AddressSanitizer and UndefinedBehaviorSanitizer. Without a display it uses Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --test
# The module order of src/: an include that runs up the order fails before anything is built.
scripts/check-includes.sh
jobs=$(nproc)

run_suite() {  # build folder, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs"
  else
    # -noreset: an X server resets when its last client leaves, and refuses whoever connects then.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs"
  fi
}

run_suite build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${ORV_SKIP_SANITIZERS:-0}" != 1 ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF
  # The socket layer's worker threads under ThreadSanitizer: only the network tests.
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DORV_TSAN=ON -DORV_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan -j"$jobs" --target net_tests
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L net --output-on-failure --no-tests=error -j"$jobs"
fi

# Fuzz targets (clang's libFuzzer under the sanitizers): each runs for a bounded time from its
# seed corpus, with a fixed seed; a single allocation above 64 MB counts as a failure.
if [ "${ORV_SKIP_FUZZ:-0}" != 1 ]; then
  cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORV_FUZZ=ON \
    -DORV_SANITIZE=ON -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs" --target orv_fuzzers
  for fuzzer in build-fuzz/fuzz/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    "$fuzzer" -seed=1 -max_total_time=25 -malloc_limit_mb=64 -artifact_prefix=build-fuzz/ \
      "build-fuzz/fuzz/corpus/$(basename "$fuzzer")"
  done
fi
