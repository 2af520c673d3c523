#!/usr/bin/env bash
# Makes the fuzz targets' seed corpus in DIR: small files of every kind the
# decoders meet, made now by ImageMagick, netpbm, cjpeg and exiftool, and
# the PngSuite from beside the repository.
#   tools/fuzz/make_seeds.sh DIR      (DIR/gif, jpeg, bmp, wbmp, png, exif, any)
set -euo pipefail
dir=${1:?usage: make_seeds.sh DIR}
for tool in convert cjpeg pamtogif pgmramp pamdepth ppmtobmp pbmtext pbmtowbmp exiftool; do
  command -v "$tool" >/dev/null || { echo "make_seeds: $tool is missing: run tools/setup-debian.sh" >&2; exit 1; }
done
suite="$(cd "$(dirname "$0")/../.." && pwd)/../shared/testdata/pngsuite"
[ -d "$suite" ] || { echo "make_seeds: the PngSuite is missing: $suite" >&2; exit 1; }
mkdir -p "$dir/gif" "$dir/jpeg" "$dir/bmp" "$dir/wbmp" "$dir/png" "$dir/exif" "$dir/any" "$dir/work"
work="$dir/work"
gif="$dir/gif"
jpeg="$dir/jpeg"
bmp="$dir/bmp"
wbmp="$dir/wbmp"
png="$dir/png"
exif="$dir/exif"

convert -seed 1 -size 23x17 plasma:fractal "$work/pic.ppm"
convert -size 6x5 xc:red -fill blue -draw 'point 2,2' "$work/small.png"

# GIF: one frame, an interlaced one, an animation with offsets, local tables,
# disposals and transparency, and every minimum code size.
convert "$work/pic.ppm" -colors 50 "$gif/one.gif"
convert "$work/pic.ppm" -colors 9 -interlace GIF "$gif/interlaced.gif"
convert -delay 20 -dispose 2 "$work/pic.ppm" -delay 5 -dispose 1 -page +3+4 "$work/small.png" \
        -dispose 3 -page +9+2 \( "$work/small.png" -transparent red \) "$gif/animation.gif"
for bits in 1 2 4 8; do
  pgmramp -diag 11 7 | pamdepth $(( (1 << bits) - 1 )) | pamtogif -quiet > "$gif/ramp-$bits.gif"
done

# JPEG: subsamplings, progressive, grey, restart intervals, odd sizes,
# optimised tables, and ImageMagick's own.
cjpeg -sample 2x2 -outfile "$jpeg/420.jpg" "$work/pic.ppm"
cjpeg -sample 2x1 -outfile "$jpeg/422.jpg" "$work/pic.ppm"
cjpeg -sample 1x1 -quality 50 -outfile "$jpeg/444.jpg" "$work/pic.ppm"
cjpeg -progressive -outfile "$jpeg/progressive.jpg" "$work/pic.ppm"
cjpeg -grayscale -outfile "$jpeg/grey.jpg" "$work/pic.ppm"
cjpeg -restart 1 -optimize -outfile "$jpeg/restart.jpg" "$work/pic.ppm"
convert "$work/small.png" -quality 30 "$jpeg/tiny.jpg"
convert "$work/pic.ppm" -colorspace CMYK "$jpeg/cmyk.jpg"

# BMP: every depth, RLE8, the core header, 16 bits, 32 bits with alpha.
convert "$work/pic.ppm" -type truecolor BMP3:"$bmp/24.bmp"
convert "$work/pic.ppm" -colors 100 -type palette -compress none BMP3:"$bmp/8.bmp"
convert "$work/pic.ppm" -colors 30 -type palette -compress RLE BMP3:"$bmp/rle8.bmp"
convert "$work/pic.ppm" -colors 16 -type palette BMP3:"$bmp/4.bmp"
convert "$work/pic.ppm" -colors 2 -type palette BMP3:"$bmp/1.bmp"
convert "$work/pic.ppm" -colors 50 -type palette BMP2:"$bmp/core8.bmp"
convert "$work/pic.ppm" -define bmp:subtype=RGB565 BMP3:"$bmp/565.bmp"
convert "$work/small.png" -alpha set -define bmp3:alpha=true BMP3:"$bmp/32.bmp"
ppmtobmp -os2 -bpp 24 "$work/pic.ppm" > "$bmp/os2.bmp" 2>/dev/null

# WBMP: text and a checkerboard.
pbmtext -builtin fixed 'Fuzz' 2>/dev/null | pbmtowbmp > "$wbmp/text.wbmp"
pbmmake -gray 19 7 | pbmtowbmp > "$wbmp/grey.wbmp"

# PNG: the PngSuite, and a few of ImageMagick's own.
cp "$suite"/*.png "$png/"
convert "$work/pic.ppm" -interlace PNG "$png/im-interlaced.png"
convert "$work/small.png" -transparent red "$png/im-trns.png"

# EXIF: camera-style JPEG files with thumbnails, in both byte orders.
convert -size 8x6 xc:blue "$work/thumb.jpg"
for order in II MM; do
  exiftool -q -ExifByteOrder=$order -Make=Fuzz -o "$exif/photo-$order.jpg" "$jpeg/420.jpg"
  exiftool -q -overwrite_original "-ThumbnailImage<=$work/thumb.jpg" "$exif/photo-$order.jpg"
done

cp "$gif"/* "$jpeg"/* "$bmp"/* "$wbmp"/* "$exif"/* "$dir/any/"
cp "$png"/basn*.png "$dir/any/"
rm -rf "$work"
