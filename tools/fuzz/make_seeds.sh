#!/usr/bin/env bash
# Makes the fuzz targets' seed corpus in DIR: small GIF and JPEG files of
# every kind the decoders meet, made now by ImageMagick, netpbm and cjpeg.
#   tools/fuzz/make_seeds.sh DIR      (DIR/gif, DIR/jpeg, DIR/any)
set -euo pipefail
dir=${1:?usage: make_seeds.sh DIR}
for tool in convert cjpeg pamtogif pgmramp pamdepth; do
  command -v "$tool" >/dev/null || { echo "make_seeds: $tool is missing: run tools/setup-debian.sh" >&2; exit 1; }
done
mkdir -p "$dir/gif" "$dir/jpeg" "$dir/any" "$dir/work"
work="$dir/work"
gif="$dir/gif"
jpeg="$dir/jpeg"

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

cp "$gif"/* "$jpeg"/* "$dir/any/"
rm -rf "$work"
