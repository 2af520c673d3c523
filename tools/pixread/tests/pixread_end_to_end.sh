#!/usr/bin/env bash
# pixread as a user runs it: a JPEG and a GIF made by ImageMagick decoded
# into files that ImageMagick's identify accepts, the whole picture equal to
# djpeg's, BMP, PNG and WBMP equal to outside readings, --info, --all, a
# device path, the preview of a camera-style JPEG from its EXIF thumbnail,
# and the exit statuses.
set -euo pipefail
pixread=$1
handset=$2
for tool in convert identify compare djpeg cmp pbmtowbmp exiftool; do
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

# The other formats: the same pixels as ImageMagick's or netpbm's reading.
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ] || fail "$1 differs from $2"; }
convert djpeg.ppm BMP3:photo.bmp
"$pixread" photo.bmp bmp.ppm
same bmp.ppm djpeg.ppm
convert djpeg.ppm -colors 16 BMP3:palette.bmp
"$pixread" palette.bmp palette.ppm
same palette.ppm palette.bmp
convert djpeg.ppm photo.png
"$pixread" photo.png png.ppm
same png.ppm djpeg.ppm
convert -size 21x9 pattern:checkerboard -monochrome check.pbm
pbmtowbmp check.pbm > check.wbmp
"$pixread" check.wbmp wbmp.ppm
same wbmp.ppm check.pbm

# A camera-style JPEG: the device preview decodes its 40x10 thumbnail, whose
# proportions show, where the 64x48 picture would fit as 64x48.
convert -size 64x48 xc:blue exif-main.jpg
convert -size 40x10 xc:red thumb.jpg
exiftool -q -Make=Camdeck -o exif.jpg exif-main.jpg
exiftool -q -overwrite_original '-ThumbnailImage<=thumb.jpg' exif.jpg
cp exif.jpg "device/My Documents/Exif.jpg"
HANDSET_ROOT="$work/device" "$pixread" --device --preview 80x80 '\My Documents\Exif.jpg' thumb.png
[ "$(identify -format '%wx%h' thumb.png)" = "40x10" ] || fail "the device preview: $(identify -format '%wx%h' thumb.png)"
[ "$(convert thumb.png -format '%[fx:p{20,5}.r>0.8 && p{20,5}.b<0.2]' info:)" = "1" ] || fail "the device preview is not the red thumbnail"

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
