// PNG files made at test time: through libpng's writer for well-formed files
// with the chunks a case needs, or chunk by chunk (CRCs from zlib) for what
// libpng would not write.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <png.h>

#include "imagedecode/tests/test_support.h"

namespace pixread_test {

struct PngRecipe {
    int width = 0;
    int height = 0;
    int depth = 8;
    int type = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<Bytes> rows;                  // each row's samples as PNG stores them (16 bits big-endian)
    std::vector<png_color> palette;           // PLTE
    std::vector<BYTE> paletteAlpha;           // tRNS of a palette file
    std::optional<png_color_16> key;          // tRNS of a grey or colour file
    std::optional<png_color_16> background;   // bKGD
    std::optional<std::pair<png_uint_32, png_uint_32>> perUnit;   // pHYs values
    int unit = PNG_RESOLUTION_METER;
};

// The file libpng writes for recipe.
Bytes WritePng(const PngRecipe &recipe);

// A file of the signature and the chunks given (type, data), each with its CRC.
Bytes PngOfChunks(const std::vector<std::pair<std::string, Bytes>> &chunks);
// An IHDR chunk's data.
Bytes Ihdr(png_uint_32 width, png_uint_32 height, int depth, int type, bool interlaced);
// zlib's compression of bytes (an IDAT chunk's data).
Bytes Deflate(const Bytes &bytes);

} // namespace pixread_test
