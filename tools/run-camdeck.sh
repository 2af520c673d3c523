#!/usr/bin/env bash
# Runs Camdeck headless on a device kept in the build folder.
#   tools/run-camdeck.sh [--fresh] [--seconds N] [--device DIR] [--build DIR] [-- CAMDECK ARGS...]
# The device (default BUILD/device) is made when missing and kept after that;
# --fresh replaces it. The run ends after N seconds, or on Ctrl-C: either way
# the main window is closed by WM_CLOSE, so Camdeck saves its settings.
# Expects a built tree (BUILD/bin/handset, camdeck, camdeck_close).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
device=
fresh=0
seconds=0
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --seconds) seconds=$2; shift ;;
    --device) device=$2; shift ;;
    --build) build=$2; shift ;;
    --) shift; break ;;
    *) echo "usage: $0 [--fresh] [--seconds N] [--device DIR] [--build DIR] [-- ARGS...]" >&2; exit 2 ;;
  esac
  shift
done
bin=$PWD/$build/bin
device=${device:-$PWD/$build/device}
for tool in handset camdeck camdeck_close; do
  [ -x "$bin/$tool" ] || { echo "run-camdeck: $bin/$tool is not built" >&2; exit 1; }
done

export HANDSET_ROOT=$device
if [ $fresh -eq 1 ]; then
  "$bin/handset" init --fresh "$device" >/dev/null
elif [ ! -d "$device/.handset" ]; then
  "$bin/handset" init "$device" >/dev/null
fi
echo "Camdeck runs headless on the device $device"

# Its own session, so Ctrl-C reaches this script only and the close below
# is what ends Camdeck.
setsid "$bin/handset" run '\Windows\Camdeck.exe' "$@" &
runner=$!

closed=0
interrupted=0
close_camdeck() {
  [ $closed -eq 1 ] && return
  closed=1
  "$bin/camdeck_close" 10 || kill "$runner" 2>/dev/null || true
}
trap 'interrupted=1; close_camdeck' INT TERM

if [ "$seconds" -gt 0 ]; then
  # Until the main window stands (a refused start ends sooner).
  for _ in $(seq 1 200); do
    HANDSET_ROOT=$device "$bin/handset" windows 2>/dev/null | grep -q VOKRA20_Main && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.05
  done
  sleep "$seconds" &
  wait $! || true
  close_camdeck
fi
status=0
wait "$runner" || status=$?
# A Ctrl-C interrupts that wait before the run has ended: wait for its end.
if [ $interrupted -eq 1 ]; then
  status=0
  wait "$runner" || status=$?
fi
echo "Camdeck ended (status $status)"
exit $status
