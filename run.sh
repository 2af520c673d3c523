#!/usr/bin/env bash
# Sets up, builds, and runs the system's main job as far as it exists.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

# One device in the build folder, kept between runs; --fresh replaces it.
fresh=()
[ "${1:-}" = "--fresh" ] && fresh=(--fresh)
./build/bin/handset init build/device "${fresh[@]}"
export HANDSET_ROOT="$PWD/build/device"
./build/bin/demo
echo "The camera program is not built yet."
