#!/usr/bin/env bash
# Builds and runs the whole suite: the normal build, then the sanitizer builds.
# Usage: ./test.sh [--quick]   (--quick: the normal build only)
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup-debian.sh

jobs=$(nproc)
quick=0
[ "${1:-}" = "--quick" ] && quick=1

configure_and_test() { # folder, label filter, cmake options...
  local dir=$1 labels=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" ${labels:+-L "$labels"})
}

echo "== normal build"
configure_and_test build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
[ $quick -eq 1 ] && exit 0

echo "== address and undefined-behaviour sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  configure_and_test build-asan unit -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANDSET_SANITIZE=address -DHANDSET_BENCHMARKS=OFF

echo "== thread sanitizer build (tests labelled tsan)"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1${HANDSET_TSAN_SUPPRESSIONS:+ suppressions=$HANDSET_TSAN_SUPPRESSIONS}" \
  configure_and_test build-tsan tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANDSET_SANITIZE=thread -DHANDSET_BENCHMARKS=OFF

# The benchmarks as the README builds them (Release, -O3), each run briefly:
# this checks that they build and run, not how fast.
echo "== benchmark build (Release), each benchmark run briefly"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHANDSET_DEBUG=OFF >/dev/null
cmake --build build-bench -j "$jobs"
for b in build-bench/bin/bench_*; do
  "$b" --benchmark_min_time=0.01 >/dev/null || { echo "$b failed"; exit 1; }
done

# A short run of each fuzz target, in a build of its own.
if [ -x tools/fuzz/run.sh ]; then
  echo "== fuzzing"
  tools/fuzz/run.sh --seconds 20
fi

echo "all tests passed"
