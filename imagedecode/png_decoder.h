// CPngDecoder2: PNG files (file type 4) through libpng 1.6 and zlib: grey,
// palette and true-colour pictures of every depth, with or without alpha,
// interlaced or not. 16-bit samples are reduced to their high byte, samples
// below 8 bits unpacked to a byte each, colour comes out as blue, green, red
// and an alpha channel goes to the alpha plane. Pixread's build only.
// Component 38008.
//
// libpng is C: no C++ exception may pass through it. Its error function
// keeps what went wrong and jumps back to a landing the decoder sets around
// each libpng call; the decoder raises the mapped error once it has landed.
#pragma once

#include <png.h>

#include "imagedecode/decoder_base.h"

class CPngDecoder2 : public CDecoderBase2 {
public:
    CPngDecoder2() noexcept;
    // Ends the decode.
    ~CPngDecoder2() override;

    CPngDecoder2(const CPngDecoder2 &) = delete;
    CPngDecoder2 &operator=(const CPngDecoder2 &) = delete;

    // What libpng's error function saw last.
    enum Failure : int { kNoFailure = 0, kExtraData = 1, kBadData = 2 };

protected:
    // Reads from the source's position: 46024 (38008, 42, 53, 0) for a
    // damaged or cut file or structures that cannot be made.
    void StartDecode(DecodeSource *source, IMGINFO *info) override;
    void LayerInfo(DecodeSource *source, IMGLAYER *layer, int index) override;
    // Damaged data passes on as 46024; a row or whole-picture buffer that
    // cannot be held as 46040 (38008, 176, 299 / 305, 0). Only extra image
    // data (46003) ends the decode quietly with the rows written so far.
    void DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int fast) override;
    void EndDecode() override;

private:
    // One row of the current pass into row: 46024 (38008, 176, 549, 0)
    // without a started decode.
    void ReadRow(BYTE *row);
    // Every pass of an interlaced picture into image (height rows of
    // rowBytes): 46024 (38008, 176, 553, 0) without the buffer.
    void ReadInterlaced(BYTE *image, std::size_t rowBytes);
    void FillPalette(PALETTEBLOCK *block);
    [[noreturn]] void RaiseLibraryError() const;

    png_structp m_png;
    png_infop m_info;
    int m_passes;      // 1 or 7 once DoDecode set them up; 0 before
    int m_failure;     // libpng's error pointer: a Failure
};
