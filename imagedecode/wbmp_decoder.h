// CWbmpDecoder2: wireless bitmaps of type 0 (file type 12), one bit per
// pixel, rows packed most significant bit first and padded to whole bytes;
// a set bit is white. The output is 1 byte per pixel, 0 black and 1 white,
// with a two-entry palette. Component 38019.
#pragma once

#include "imagedecode/decoder_base.h"

class CWbmpDecoder2 : public CDecoderBase2 {
public:
    CWbmpDecoder2() noexcept;
    ~CWbmpDecoder2() override;

    CWbmpDecoder2(const CWbmpDecoder2 &) = delete;
    CWbmpDecoder2 &operator=(const CWbmpDecoder2 &) = delete;

protected:
    // Reads the header from the start: 46024 (38019, 1, step, 0) for a type
    // not 0, a fixed header with a bit of 0x9F, a side of 0, or a file that
    // does not end right after its rows (also for a side above 2^31 - 1); the
    // steps are the build's (wbmp_places.h).
    void StartDecode(DecodeSource *source, IMGINFO *info) override;
    void LayerInfo(DecodeSource *source, IMGLAYER *layer, int index) override;
    // 46040 (38019, 1, step, 0) for a map or the row buffer.
    void DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int fast) override;
    void EndDecode() override;

private:
    void Reset() noexcept;
    void ReleaseMaps() noexcept;

    int m_width;
    int m_height;
    int m_dataOffset;
    int m_bitOffset;       // the crop's left edge inside its first byte
    CRect m_crop;
    int *m_rowMap;         // per output row: the source row from the crop's top
    int *m_columnMap;      // per output column: the source column from its left
};
