// CBmpDecoder2: bitmap files (file type 1) with the info or the core header, at 1, 2, 4, 8,
// 16, 24 and 32 bits per pixel, RLE8 and RLE4, 16-bit pixels in 5-5-5 or
// 5-6-5. Palette pictures come out as 1-byte indices with the file's
// palette, the others as blue, green, red. Rows are decoded from the bottom
// of the file up. Component 38001.
#pragma once

#include <cstdint>

#include "imagedecode/decoder_base.h"

class CBmpDecoder2 : public CDecoderBase2 {
public:
    CBmpDecoder2() noexcept;
    ~CBmpDecoder2() override;

    CBmpDecoder2(const CBmpDecoder2 &) = delete;
    CBmpDecoder2 &operator=(const CBmpDecoder2 &) = delete;

protected:
    // Reads the file and info headers from the start: 46024 (38001, 137,
    // 1 / 11 / 12 / 13, 0) for no "BM", a bad core or info header, or a
    // header size other than 12, 40 or 64.
    void StartDecode(DecodeSource *source, IMGINFO *info) override;
    void LayerInfo(DecodeSource *source, IMGLAYER *layer, int index) override;
    // 46024 (38001, 76, 12, 0) for a bit count without a row reader; 46040
    // (38001, 76, 11, 0) for a row buffer that cannot be held. A file that
    // ends early keeps the pixels its bytes gave; the rest keep what the
    // picture held.
    void DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int fast) override;
    void EndDecode() override;

private:
    struct RowReader;

    void Reset() noexcept;
    void ReadHeader(DecodeSource *source);
    void ReadPalette(DecodeSource *source, PALETTEBLOCK *block);

    int m_dataOffset;
    int m_width;
    int m_height;
    int m_coloursUsed;
    int m_paletteOffset;
    int m_paletteEntrySize;   // 3 (core header) or 4
    int m_bitCount;
    int m_is565;              // 16-bit bit fields with the green mask 0x07E0
    int m_compression;
    int m_xResolution;        // dots per inch, -1 when unknown
    int m_yResolution;
};
