// CImgDecoder2: the decoder callers instantiate. At each StartDecode it
// makes the format decoder that matches the source's first bytes and
// forwards the four steps to it.
#pragma once

#include "imagedecode/decoder_base.h"

class PIXREAD_API CImgDecoder2 : public CDecoderBase2 {
public:
    CImgDecoder2() noexcept;
    // Copying copies nothing: the new or assigned object keeps its own
    // decode state.
    CImgDecoder2(const CImgDecoder2 &other) noexcept;
    CImgDecoder2 &operator=(const CImgDecoder2 &other) noexcept;
    // Ends and deletes a decoder still held.
    ~CImgDecoder2() override;

protected:
    // 46025 (38000, 39, 101, 0) for a type without a decoder; 46040
    // (38000, 39, 102, 0) when the decoder cannot be allocated.
    void StartDecode(DecodeSource *source, IMGINFO *info) override;
    // 46003 (38000, 39, 101, 0) with no decode in progress.
    void LayerInfo(DecodeSource *source, IMGLAYER *layer, int index) override;
    void DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int fast) override;
    // Ends and deletes the held decoder; nothing without one.
    void EndDecode() override;

private:
    CDecoderBase2 *m_current;   // the decode in progress, owned; NULL between decodes
};

// The build's decoder table: a new decoder for a file type, NULL for a type
// without one (46040 when it cannot be allocated).
CDecoderBase2 *MakeFormatDecoder(int fileType);
