// The benchmarks' pictures, made in memory: JPEGs by libjpeg, GIFs by giflib.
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

} // namespace pixread_bench
