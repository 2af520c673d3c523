// The benchmarks' pictures, made in memory: JPEGs by libjpeg, GIFs by giflib,
// PNGs by libpng.
#pragma once

#include <cstdint>
#include <vector>

namespace pixread_bench {

using Bytes = std::vector<std::uint8_t>;

// A photo-like picture (smooth shading, edges and fine noise) as a 4:2:0
// JPEG of quality 85.
Bytes MakeJpeg(int width, int height);
// One frame of 256 colours of such a picture.
Bytes MakeGifFrame(int width, int height);
// frames frames of width x height moving over a screen, each with its own
// offset, a control extension and a local colour table.
Bytes MakeGifAnimation(int width, int height, int frames);

enum class PngColour { kRgb, kRgba, kPalette };
// Such a picture as an 8-bit PNG at libpng's default compression: true
// colour, true colour with a shaded alpha channel, or 256 palette entries
// (3-3-2 bits); Adam7-interlaced or not.
Bytes MakePng(int width, int height, PngColour colour, bool interlaced);

} // namespace pixread_bench
