/*
 * Runs a decode through a format decoder picked from the source's type. StartDecode makes that
 * decoder and holds it in m_current, LayerInfo and DoDecode forward to it, and EndDecode deletes
 * it, so StartDecode has to come first.
 */
#include "imagedecode/img_decoder.h"

#include "imagedecode/decode_error.h"

namespace {

constexpr DWORD kPlace = 39;
constexpr DWORD kStep = 101;

} // namespace

CImgDecoder2::CImgDecoder2() noexcept : m_current(nullptr) {}

// Sharing the pointer would make two objects delete the same decoder.
CImgDecoder2::CImgDecoder2(const CImgDecoder2 &other) noexcept : CDecoderBase2(other), m_current(nullptr) {}

CImgDecoder2 &CImgDecoder2::operator=(const CImgDecoder2 &other) noexcept
{
    CDecoderBase2::operator=(other);
    return *this;
}

CImgDecoder2::~CImgDecoder2() { EndDecode(); }

void CImgDecoder2::StartDecode(DecodeSource *source, IMGINFO *info)
{
    // The public operations always end a decode; a held one would leak.
    CImgDecoder2::EndDecode();
    const int type = GetFileType(source);
    // Held before its own StartDecode runs, so that EndDecode can still delete it if that call
    // raises.
    m_current = MakeFormatDecoder(type);
    if (!m_current)
        pixread::RaiseDecodeError(IDS_ERR_UNSUPPORTED_FORMAT, ERRMOD_IMG_DECODER, kPlace, kStep);
    m_current->StartDecode(source, info);
}

void CImgDecoder2::LayerInfo(DecodeSource *source, IMGLAYER *layer, int index)
{
    if (!m_current)
        pixread::RaiseDecodeError(IDS_ERR_OPERATION_FAILED, ERRMOD_IMG_DECODER, kPlace, kStep);
    m_current->LayerInfo(source, layer, index);
}

void CImgDecoder2::DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int fast)
{
    if (!m_current)
        pixread::RaiseDecodeError(IDS_ERR_OPERATION_FAILED, ERRMOD_IMG_DECODER, kPlace, kStep);
    m_current->DoDecode(source, layer, index, fast);
}

void CImgDecoder2::EndDecode()
{
    CDecoderBase2 *current = m_current;
    if (!current)
        return;
    // Cleared first, so a repeated EndDecode finds nothing and cannot delete the decoder twice.
    m_current = nullptr;
    current->EndDecode();
    delete current;
}
