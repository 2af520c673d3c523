// CJpegDecoder2: baseline and progressive JPEG streams (file type 2) through
// libjpeg (release 6b interface, library version 62), with DCT scaling, a
// fast mode for previews, and Motion-JPEG frames that carry no Huffman
// tables. Component 38002.
//
// libjpeg is C: no C++ exception may pass through it. Its error exit keeps
// the message code and jumps back to a landing the decoder sets around each
// libjpeg call; the decoder raises the mapped error once it has landed.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "imagedecode/decoder_base.h"

class CJpegDecoder2 : public CDecoderBase2 {
public:
    CJpegDecoder2() noexcept;
    ~CJpegDecoder2() override;

    CJpegDecoder2(const CJpegDecoder2 &) = delete;
    CJpegDecoder2 &operator=(const CJpegDecoder2 &) = delete;

    // libjpeg's error manager with the landing of the call in progress.
    struct ErrorManager {
        jpeg_error_mgr pub;   // first: libjpeg sees only this part
        std::jmp_buf landing;
        int code;             // the message code of the last fatal error
    };

protected:
    // Reads from the source's position. libjpeg's out-of-memory error gives
    // 46040 (38002, 42, 1, 0), every other 46024 (38002, 42, 2, 0).
    void StartDecode(DecodeSource *source, IMGINFO *info) override;
    // 46000 (38002, 176, 1, 0) without a decompression object.
    void LayerInfo(DecodeSource *source, IMGLAYER *layer, int index) override;
    // A corrupt or cut stream ends the decode quietly with the rows decoded
    // so far; out of memory passes on.
    void DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int fast) override;
    void EndDecode() override;

private:
    BYTE m_created;
    jpeg_decompress_struct m_info;
    ErrorManager m_error;
};
