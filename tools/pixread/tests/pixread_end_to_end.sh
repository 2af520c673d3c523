#!/usr/bin/env bash
# pixread as a user runs it: a JPEG and a GIF made by ImageMagick decoded
# into files that ImageMagick's identify accepts, the whole picture equal to
# djpeg's, --info, --all, a device path, and the exit statuses.
set -euo pipefail
pixread=$1
handset=$2
for tool in convert identify djpeg cmp; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run tools/setup-debian.sh"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "pixread end to end: $*"; exit 1; }

convert -seed 4 -size 97x61 plasma:fractal photo.jpg
convert -size 20x10 xc:red -size 20x10 xc:blue -size 20x10 xc:lime -set delay 30 anim.gif

"$pixread" photo.jpg photo.png
[ "$(identify -format '%wx%h %m' photo.png)" = "97x61 PNG" ] || fail "photo.png is not a 97x61 PNG"
"$pixread" photo.jpg photo.ppm
djpeg -ppm photo.jpg > djpeg.ppm
cmp -s photo.ppm djpeg.ppm || fail "the whole picture differs from djpeg's"

"$pixread" --percent 50 photo.jpg half.ppm
[ "$(identify -format '%wx%h' half.ppm)" = "48x30" ] || fail "half.ppm: $(identify -format '%wx%h' half.ppm)"
"$pixread" --size 194x122 --crop 0,0,48,30 photo.jpg crop.png
[ "$(identify -format '%wx%h' crop.png)" = "96x60" ] || fail "crop.png: $(identify -format '%wx%h' crop.png)"
"$pixread" --preview 40x40 photo.jpg preview.png
[ "$(identify -format '%wx%h' preview.png)" = "40x25" ] || fail "preview.png: $(identify -format '%wx%h' preview.png)"

"$pixread" --info anim.gif > info.txt
grep -qx 'format=3' info.txt || fail "--info: no format line"
grep -qx 'layerCount=3' info.txt || fail "--info: no layer count"
[ "$(grep -c '^layer [0-2]: ' info.txt)" -eq 3 ] || fail "--info: not one line per layer"
grep -q '^layer 2: .*left=0 top=0 right=20 bottom=10 .*bytesPerPixel=1' info.txt || fail "--info: layer 2's fields"

"$pixread" --all anim.gif frame.png
for n in 0 1 2; do
  [ "$(identify -format '%wx%h %m' frame-$n.png)" = "20x10 PNG" ] || fail "frame-$n.png"
done
[ "$(convert frame-1.png -format '%[pixel:p{3,3}]' info:)" = "srgb(0,0,255)" ] || fail "frame 1 is not blue"
"$pixread" --layer 2 --indices anim.gif indices.pgm
[ "$(identify -format '%wx%h %m' indices.pgm)" = "20x10 PGM" ] || fail "indices.pgm"

# A device path, in another letter case than the file's.
"$handset" init device > /dev/null
cp photo.jpg "device/My Documents/Photo.JPG"
HANDSET_ROOT="$work/device" "$pixread" --device --info '\my documents\photo.jpg' device.ppm > /dev/null
cmp -s device.ppm djpeg.ppm || fail "the device path decodes differently"

# Exit statuses: 1 with the error's id and codes, 2 for bad usage.
printf 'GIF89a\0\0' > bad.gif
set +e
"$pixread" bad.gif bad.png 2> error.txt; status=$?
"$pixread" --crop 1,2 photo.jpg x.png 2> /dev/null; usage=$?
"$pixread" photo.jpg photo.bmp 2> /dev/null; extension=$?
HANDSET_ROOT="$work/device" "$pixread" --device '\My Documents\none.jpg' x.png 2> missing.txt; missing=$?
set -e
[ $status -eq 1 ] || fail "a bad file exits $status"
head -1 error.txt | grep -qx 'error 46024 38003:33:32:0' || fail "stderr: $(cat error.txt)"
[ $usage -eq 2 ] || fail "bad usage exits $usage"
[ $extension -eq 2 ] || fail "an unknown extension exits $extension"
[ $missing -eq 1 ] && head -1 missing.txt | grep -qx 'error 46011 0:0:0:0' || fail "a missing device file: $(cat missing.txt)"
[ ! -e bad.png ] || fail "a failed decode wrote its output"
echo "pixread end to end: passed"
