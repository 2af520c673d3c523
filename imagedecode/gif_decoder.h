// CGifDecoder2: GIF87a and GIF89a files (file type 3) with all their frames.
// Every image descriptor is one layer, decoded to 1-byte palette indices
// with its own or the global colour table; the graphic control extension
// before it gives its delay, disposal, user-input flag and transparent
// index. Composing frames is the caller's. Component 38003.
#pragma once

#include "imagedecode/decoder_base.h"
#include "platform/classlib/value_array.h"

class CGifDecoder2 : public CDecoderBase2 {
public:
    CGifDecoder2() noexcept;
    ~CGifDecoder2() override;

    CGifDecoder2(const CGifDecoder2 &) = delete;
    CGifDecoder2 &operator=(const CGifDecoder2 &) = delete;

protected:
    // Scans the file for its frames: 46024 (38003, 33, 1 / 31 / 32, 0) for
    // a bad signature, an unknown block before the first frame, or no frame.
    // A file cut short keeps the frames found before the cut.
    void StartDecode(DecodeSource *source, IMGINFO *info) override;
    // An index outside the frames leaves the record untouched.
    void LayerInfo(DecodeSource *source, IMGLAYER *layer, int index) override;
    // Frame data that ends early (end code, empty sub-block, end of the
    // source) leaves the rows not reached as the picture held them.
    void DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int fast) override;
    void EndDecode() override;

private:
    static constexpr int kTableSize = 4096;   // codes 0 to 4095
    static constexpr int kNoCode = 4098;

    struct FrameHeader {
        int left, top, width, height;
        BYTE packed;
    };

    BOOL SkipSubBlocks(DecodeSource *source);
    // Seeks to the frame's descriptor and reads it; the source is then at
    // its local colour table or its image data.
    void ReadFrameHeader(DecodeSource *source, int index, FrameHeader *header);
    // The frame's local table (read from the source) or the global one.
    void CopyFramePalette(DecodeSource *source, const FrameHeader &header, PALETTEBLOCK *target);

    void StartLzw(DecodeSource *source);
    void ClearTable() noexcept;
    // The next data sub-block; FALSE (and the data has ended) at a size-0
    // sub-block or the end of the source.
    BOOL NextBlock(DecodeSource *source);
    // Decodes the next line into line (width pixels). FALSE when nothing
    // was left for it: the data had ended before the line.
    BOOL DecodeLine(DecodeSource *source, BYTE *line, int width);

    void DecodeInOrder(DecodeSource *source, IMGLAYER *layer, const FrameHeader &header, const CRect &part,
                       BYTE *line);
    void DecodeInterlaced(DecodeSource *source, IMGLAYER *layer, const FrameHeader &header, const CRect &part,
                          BYTE *line);

    int m_screenWidth;
    int m_screenHeight;
    int m_frameCount;
    CValueArray m_controlPositions;   // per frame: its control extension's data, 0 for none
    CValueArray m_framePositions;     // per frame: its descriptor, after the ","
    int m_globalCount;                // 0 without a global table
    PALETTEENTRY m_globalPalette[256];
    int m_backgroundIndex;
    int m_globalBits;

    // LZW state of the frame being decoded.
    int m_minCodeSize;
    int m_clearCode;
    int m_endCode;
    int m_nextCode;
    int m_codeWidth;
    int m_widthLimit;
    int m_previous;
    int m_previousFirst;   // the first pixel of the previous code's string
    int m_stackDepth;
    DWORD m_bitBuffer;
    int m_bitCount;
    BOOL m_dataEnded;      // no code is read for this frame any more

    // The current data sub-block: its size and read index, apart from the
    // bytes, so that a full sub-block of 255 bytes fits.
    int m_blockSize;
    int m_blockNext;
    const BYTE *m_block;
    BYTE m_blockData[255];

    BYTE m_stack[kTableSize];
    BYTE m_suffix[kTableSize];
    WORD m_prefix[kTableSize];
};
