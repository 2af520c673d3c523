#!/usr/bin/env bash
# camgrab as a user runs it: PNGs that ImageMagick reads with the counters
# 1 to 5 burned in, YUYV that ffmpeg converts, and a refused call.
set -euo pipefail
camgrab=$1
data=$2
handset=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$camgrab" --count 5 --format png --out frame-%d.png > grab.txt
cat grab.txt
for n in 1 2 3 4 5; do
  [ "$(identify -format '%wx%h %m' frame-$n.png)" = "320x240 PNG" ] || { echo "frame-$n.png not a 320x240 PNG"; exit 1; }
done
# The counters rise from 1 (a frame may be skipped on a loaded machine).
counters=$(sed -n 's/^frame-[0-9]*\.png: frame \([0-9]*\)$/\1/p' grab.txt | tr '\n' ' ')
set -- $counters
[ $# -eq 5 ] && [ "$1" -eq 1 ] || { echo "counters: $counters"; exit 1; }
prev=0
for c in "$@"; do [ "$c" -gt "$prev" ] || { echo "counters: $counters"; exit 1; }; prev=$c; done

"$camgrab" --mode 640x480 --crop 105,84,280,227 --prop 10=2 --count 2 --format yuyv --out f%d.yuyv > /dev/null
[ "$(stat -c %s f1.yuyv)" -eq $((176 * 144 * 2)) ] || { echo "f1.yuyv has the wrong size"; exit 1; }
ffmpeg -v error -f rawvideo -pix_fmt yuyv422 -s 176x144 -i f1.yuyv -frames:v 1 -y f1.png
[ "$(identify -format '%wx%h' f1.png)" = "176x144" ] || { echo "ffmpeg did not convert f1.yuyv"; exit 1; }

"$camgrab" --source "file:$data/four_colours.mkv" --mode 160x120 --count 3 --format raw --out clip%d.raw > /dev/null
[ "$(stat -c %s clip1.raw)" -eq $((160 * 120 * 2)) ] || { echo "clip1.raw has the wrong size"; exit 1; }

# Without --source the device's settings choose; --source overrides them.
export HANDSET_ROOT=$work/device
"$handset" init "$HANDSET_ROOT" > /dev/null
"$handset" set camera.source none
if "$camgrab" --count 1 2> refused.txt; then
  echo "the settings' camera.source none did not reach camgrab"; exit 1
fi
grep -q "Camera_Init failed" refused.txt || { cat refused.txt; exit 1; }
"$camgrab" --source synthetic --count 1 --format png --out syn%d.png > syn.txt
grep -q "^syn1.png: frame 1$" syn.txt || { echo "--source did not override the settings"; cat syn.txt; exit 1; }
unset HANDSET_ROOT

if "$camgrab" --source file:"$work/missing.mkv" --count 1 2> refused.txt; then
  echo "a missing file did not fail"; exit 1
fi
grep -q "Camera_Init failed" refused.txt || { cat refused.txt; exit 1; }
if "$camgrab" --mode 320x240 --crop 0,0,174,143 2> refused.txt; then
  echo "an odd crop width did not fail"; exit 1
fi
grep -q "Camera_Begin failed, last error 87" refused.txt || { cat refused.txt; exit 1; }
echo "camgrab end to end: passed"
