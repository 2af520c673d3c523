// The records that cross the decoder interface: IMGINFO (the image) and
// IMGLAYER (one layer), the 1028-byte palette block they carry, and the
// file-type codes. Plain records: their layouts are shared between modules.
#pragma once

#include <cstddef>

#include "handset/gdi.h"
#include "handset/types.h"
#include "platform/classlib/size_rect.h"

// File-type codes of IMGINFO, CImgInfo and CDecoderBase2::GetFileType.
enum : int {
    FILETYPE_UNKNOWN = 0,
    FILETYPE_BMP = 1,
    FILETYPE_JPEG = 2,
    FILETYPE_GIF = 3,
    FILETYPE_PNG = 4,
    FILETYPE_TIFF = 5,
    FILETYPE_EPS = 6,
    FILETYPE_PICT = 7,
    FILETYPE_PCX = 8,
    FILETYPE_PGM = 9,
    FILETYPE_WBMP = 12,
};

// A logical palette with room for 256 entries: version 0x0300, the count of
// valid entries, then red, green, blue, flags (0).
struct PALETTEBLOCK {
    static constexpr WORD kVersion = 0x0300;
    static constexpr int kEntries = 256;
    WORD version;
    WORD count;
    PALETTEENTRY entries[kEntries];
};
static_assert(sizeof(PALETTEBLOCK) == 1028);
static_assert(offsetof(PALETTEBLOCK, version) == 0 && offsetof(PALETTEBLOCK, count) == 2 &&
              offsetof(PALETTEBLOCK, entries) == 4);
static_assert(offsetof(PALETTEBLOCK, entries) == offsetof(LOGPALETTE, palPalEntry));

struct IMGINFO {
    // Every user runs this before handing the record to a start; the palette
    // is left as it is.
    IMGINFO() noexcept
        : format(FILETYPE_UNKNOWN), size(0, 0), background(0), bitsPerPixel(0), layerCount(0), flags(1),
          xResolution(-1), yResolution(-1), greyscale(FALSE)
    {
    }

    int format;          // file-type code
    CSize size;          // image size (for GIF the logical screen)
    int background;      // 0x00BBGGRR, -1 when the format gives none
    int bitsPerPixel;    // as the file states it
    int layerCount;      // 1 except for GIF, where it is the frame count
    int flags;           // every decoder sets 1; copied into CImgInfo
    int xResolution;     // dots per inch, -1 when unknown
    int yResolution;
    BOOL greyscale;
    PALETTEBLOCK palette;   // count 0 when the format has none
};
static_assert(offsetof(IMGINFO, size) == 4 && offsetof(IMGINFO, background) == 12 &&
              offsetof(IMGINFO, layerCount) == 20 && offsetof(IMGINFO, greyscale) == 36 &&
              offsetof(IMGINFO, palette) == 40 && sizeof(IMGINFO) == 40 + 1028);

struct IMGLAYER {
    // Bytes per pixel and extra pixels are left as they are: LayerInfo and
    // the engine set them.
    IMGLAYER() noexcept
        : interlaced(FALSE), userInput(FALSE), delay(0), disposal(0), layerRect(), transparent(-1), alpha(FALSE),
          sourceRect(), pixels(nullptr), alphaPlane(nullptr), outputSize(0, 0), paletteTarget(nullptr)
    {
    }

    BOOL interlaced;
    BOOL userInput;      // GIF: wait for user input
    int delay;           // hundredths of a second
    int disposal;        // GIF disposal method
    CRect layerRect;     // the layer's place in the image
    int transparent;     // 1 byte: palette index, 3 bytes: 0x00BBGGRR; -1 none
    int bytesPerPixel;   // 1 (indices into the layer palette) or 3 (blue, green, red)
    BOOL alpha;          // the output needs an alpha plane
    CRect sourceRect;    // image coordinates: the part the decode covers
    BYTE *pixels;        // top output row; rows top-down
    BYTE *alphaPlane;    // 8-bit plane of the same geometry, or NULL
    int extraPixels;     // padding at the end of each output row, in pixels
    CSize outputSize;    // the size the source rectangle is scaled into
    PALETTEBLOCK *paletteTarget;   // filled for 1-byte output, or NULL
};
static_assert(offsetof(IMGLAYER, layerRect) == 16 && offsetof(IMGLAYER, transparent) == 32 &&
              offsetof(IMGLAYER, sourceRect) == 44);
static_assert(sizeof(void *) != 8 ||
              (offsetof(IMGLAYER, pixels) == 64 && offsetof(IMGLAYER, extraPixels) == 80 &&
               offsetof(IMGLAYER, outputSize) == 84 && offsetof(IMGLAYER, paletteTarget) == 96 &&
               sizeof(IMGLAYER) == 104));
