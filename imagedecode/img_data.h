// CImgData: one decoded picture in a top-down DIB section, rows padded to a
// multiple of 4 pixels, 8-bit palette indices or 24-bit blue, green, red,
// with an optional 8-bit mask and palette block. Compiled into every module
// that decodes or draws pictures; objects cross modules, so the member order
// is part of the interface.
#pragma once

#include <cstddef>

#include "handset/types.h"
#include "imagedecode/img_records.h"
#include "platform/classlib/size_rect.h"

class CImgData {
public:
    CImgData() noexcept { Reset(); }
    // Virtual slot 1.
    virtual ~CImgData();

    // Empty, frees nothing: size 0x0, no bitmaps, transparent -1, owns its
    // (absent) palette.
    void Reset() noexcept;
    // Deletes the bitmaps and the owned palette block, then Reset.
    void Free() noexcept;
    // A picture of width x height (negative sides count as 0; either 0 gives
    // the empty picture, size 0x0) at 1 or 3 bytes per pixel, with an 8-bit
    // mask when asked; zero-filled. 1 byte per pixel also gets an owned
    // palette block (version 0x0300, 256 entries, all zero). A size that does
    // not fit or cannot be allocated raises 46040 (codes 0) and leaves the
    // picture empty.
    void Create(int width, int height, int bytesPerPixel, BOOL withMask);

    // Bytes in one row of pixels, and of the mask.
    int RowBytes() const noexcept { return (m_size.cx + m_padding) * m_bytesPerPixel; }
    int MaskRowBytes() const noexcept { return m_size.cx + m_padding; }

    CImgData(const CImgData &) = delete;
    CImgData &operator=(const CImgData &) = delete;

    CSize m_size;
    int m_padding;          // pixels added to each row: (4 - width mod 4) mod 4
    BYTE m_bytesPerPixel;
    HBITMAP m_bitmap;
    BYTE *m_bits;           // top row
    HBITMAP m_maskBitmap;
    BYTE *m_maskBits;       // top row of the mask
    int m_transparent;      // the decoder's transparent index or colour, -1 none
    BYTE m_ownsPalette;     // TRUE: Free releases the palette block
    PALETTEBLOCK *m_palette;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CImgData, m_size) == sizeof(void *));
static_assert(offsetof(CImgData, m_padding) == offsetof(CImgData, m_size) + 8);
static_assert(offsetof(CImgData, m_bytesPerPixel) == offsetof(CImgData, m_padding) + 4);
static_assert(sizeof(void *) != 8 ||
              (offsetof(CImgData, m_bitmap) == 24 && offsetof(CImgData, m_bits) == 32 &&
               offsetof(CImgData, m_maskBitmap) == 40 && offsetof(CImgData, m_maskBits) == 48 &&
               offsetof(CImgData, m_transparent) == 56 && offsetof(CImgData, m_ownsPalette) == 60 &&
               offsetof(CImgData, m_palette) == 64 && sizeof(CImgData) == 72));
#pragma GCC diagnostic pop
