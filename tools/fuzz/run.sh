#!/usr/bin/env bash
# Builds the image decoders' libFuzzer targets with clang in a build of their
# own and runs each for a while on a seed corpus made at run time.
#   tools/fuzz/run.sh [--seconds N] [--build DIR] [--target NAME]...
# NAME: gif, jpeg, bmp, wbmp, png, exif (the EXIF search), dispatch (Pixread's
# dispatcher) or camera (the camera program's build of the dispatcher).
# Each target runs N seconds (default 60). Inputs the fuzzer finds worth
# keeping collect in DIR/fuzz-corpus/TARGET (kept between runs); an input
# that crashes is written to DIR/fuzz-crashes/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=60
build=build-fuzz
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --build) build=${2:?--build needs a folder}; shift 2 ;;
    --target) targets+=("${2:?--target needs a target name}"); shift 2 ;;
    *) echo "usage: tools/fuzz/run.sh [--seconds N] [--build DIR] [--target gif|jpeg|bmp|wbmp|png|exif|dispatch|camera]..." >&2; exit 2 ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(gif jpeg bmp wbmp png exif dispatch camera)
for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is missing: run tools/setup-debian.sh" >&2; exit 1; }
done

# clang knows no -Wconditionally-supported, which the class library's users get.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-Wno-unknown-warning-option -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHANDSET_SANITIZE=address -DHANDSET_BENCHMARKS=OFF -DPIXREAD_FUZZ=ON > /dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
tools/fuzz/make_seeds.sh "$seeds"
mkdir -p "$build/fuzz-crashes"

failed=()
for target in "${targets[@]}"; do
  case $target in gif | jpeg | bmp | wbmp | png | exif) kind=$target ;; *) kind=any ;; esac
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzz_$target for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-crashes/$target-" "$corpus" "$seeds/$kind" 2> "$build/fuzz-$target.log"; then
    tail -40 "$build/fuzz-$target.log" >&2
    failed+=("$target")
  else
    grep -E '^(Done|stat::number_of_executed_units)' "$build/fuzz-$target.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${failed[*]} found a crash; inputs in $build/fuzz-crashes/" >&2
  exit 1
fi
echo "fuzz: no crash"
