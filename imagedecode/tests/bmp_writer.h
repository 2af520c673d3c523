// Hand-made BMP files for the cases no tool writes: the headers laid out
// byte by byte, the palette, the masks, and the pixel bytes as given.
#pragma once

#include <array>
#include <vector>

#include "imagedecode/tests/test_support.h"

namespace pixread_test {

struct BmpRecipe {
    int headerSize = 40;    // 12 (core), 40, 64, or any other to be refused
    int width = 0;
    int height = 0;
    int bits = 24;
    int planes = 1;
    int compression = 0;
    int coloursUsed = 0;
    int xPerMetre = 0;
    int yPerMetre = 0;
    std::vector<std::array<BYTE, 3>> palette;   // red, green, blue; stored B,G,R[,0]
    std::vector<DWORD> masks;                   // written after the header when given
    Bytes pixels;                               // the file's pixel bytes, rows bottom-up
};

// The file: data offset right after the palette.
Bytes MakeBmp(const BmpRecipe &recipe);

// Rows (bottom-up as the file stores them) each padded to 4 bytes.
Bytes PaddedRows(const std::vector<Bytes> &rows);

} // namespace pixread_test
