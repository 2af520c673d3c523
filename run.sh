#!/usr/bin/env bash
# Sets up, builds, and runs Camdeck headless on the simulated handset.
#   ./run.sh [--fresh]   (--fresh replaces the device kept in build/device)
# CAMDECK_SECONDS sets the run time (default 5; 0 runs until Ctrl-C).
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

fresh=()
[ "${1:-}" = "--fresh" ] && fresh=(--fresh)
./tools/run-camdeck.sh "${fresh[@]}" --seconds "${CAMDECK_SECONDS:-5}"
