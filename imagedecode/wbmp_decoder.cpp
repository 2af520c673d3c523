/*
 * Expands one-bit rows into one byte per pixel, cropping and scaling by nearest neighbour on the
 * way. StartDecode parses the header and leaves the picture's size and the offset of its rows in
 * members; LayerInfo and DoDecode depend on these, so it has to run first. DoDecode builds a
 * column map and a row map, reads just the bytes the crop covers, and frees its working memory
 * whether it succeeds or raises. EndDecode returns the object to its empty state.
 */
#include "imagedecode/wbmp_decoder.h"

#include <cstdint>
#include <cstring>

#include "imagedecode/byte_reader.h"
#include "imagedecode/decode_error.h"
#include "imagedecode/wbmp_places.h"

namespace places = pixread::wbmp_places;

namespace {

constexpr DWORD kPlace = 1;
// Sides end up in int members, but five groups of seven bits can reach 2^35 - 1, so they are
// compared with this in 64 bits before they are narrowed.
constexpr std::int64_t kLargestSide = 0x7FFFFFFF;

// It does not return, so StartDecode can go on after each check knowing that the check held.
[[noreturn]] void RaiseBadData(DWORD step)
{
    pixread::RaiseDecodeError(IDS_ERR_BAD_IMAGE_DATA, ERRMOD_WBMP_DECODER, kPlace, step);
}

// A multi-byte integer: seven bits a byte, most significant group first,
// while bit 7 is set, at most 5 bytes (35 bits: reckoned in 64). A byte the
// source does not supply counts as 0 (the camera program's build raises 46023).
std::int64_t ReadMultiByte(DecodeSource *source)
{
    std::int64_t value = 0;
    // The loop stops after the fifth byte even if its bit 7 is set; the next integer then starts
    // at the sixth.
    for (int i = 0; i < 5; ++i) {
        BYTE scratch = 0;
        int got = 0;
        // The byte is read through the returned pointer, not from scratch, and only when got says
        // that there is one.
        const BYTE *byte = pixread::TakeBytes(source, &scratch, 1, &got);
        const BYTE b = got == 1 ? *byte : 0;
        value = value * 128 + (b & 0x7F);
        if (!(b & 0x80))
            break;
    }
    return value;
}

} // namespace

// The map pointers must be null before Reset runs, because Reset frees whatever they hold.
CWbmpDecoder2::CWbmpDecoder2() noexcept : m_rowMap(nullptr), m_columnMap(nullptr) { Reset(); }

CWbmpDecoder2::~CWbmpDecoder2() { Reset(); }

// The pointers are cleared after freeing, so DoDecode can release the maps and a later Reset can
// do so again without a double free.
void CWbmpDecoder2::ReleaseMaps() noexcept
{
    pixread::FreeDecodeBlock(m_rowMap);
    pixread::FreeDecodeBlock(m_columnMap);
    m_rowMap = nullptr;
    m_columnMap = nullptr;
}

void CWbmpDecoder2::Reset() noexcept
{
    m_width = 0;
    m_height = 0;
    m_dataOffset = 0;
    m_bitOffset = 0;
    m_crop = CRect(0, 0, 0, 0);
    ReleaseMaps();
}

void CWbmpDecoder2::EndDecode() { Reset(); }

void CWbmpDecoder2::StartDecode(DecodeSource *source, IMGINFO *info)
{
    // Clearing first means that a header refused halfway leaves a size of 0, not the size of the
    // file decoded before.
    Reset();
    pixread::SeekSource(source, 0, 0);
    if (ReadMultiByte(source) != 0)
        RaiseBadData(places::kType);
    // The mask applies to the decoded integer: bits 0x60 pass, while the two bytes 0x81 0x00 come
    // to 128 and are caught by bit 0x80.
    if (ReadMultiByte(source) & 0x9F)
        RaiseBadData(places::kFixedHeader);
    const std::int64_t width = ReadMultiByte(source);
    const std::int64_t height = ReadMultiByte(source);
    // This comes before the size check, which a bare header with width 0 would pass as rows of no
    // bytes.
    if (width == 0 || height == 0)
        RaiseBadData(places::kSize);
    const std::int64_t dataOffset = pixread::SourcePosition(source);
    // The sides are tested first, which keeps the product under 2^59 and so within 64 bits. For 16
    // x 2 after a 4-byte header the sum is 4 + 2 * 2 = 8.
    if (width > kLargestSide || height > kLargestSide ||
        dataOffset + height * ((width + 7) / 8) != pixread::SourceSize(source))
        RaiseBadData(places::kFileSize);
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_dataOffset = static_cast<int>(dataOffset);
    // A null info is allowed; the members DoDecode needs are already set by now.
    if (!info)
        return;
    info->format = FILETYPE_WBMP;
    info->bitsPerPixel = 8;
    info->greyscale = FALSE;
    info->layerCount = 1;
    info->flags = 1;
    info->background = -1;
    info->xResolution = -1;
    info->yResolution = -1;
    info->size = CSize(m_width, m_height);
    info->palette.version = PALETTEBLOCK::kVersion;
    info->palette.count = 2;
    info->palette.entries[0] = PALETTEENTRY{0, 0, 0, 0};
    info->palette.entries[1] = PALETTEENTRY{255, 255, 255, 0};
}

void CWbmpDecoder2::LayerInfo(DecodeSource *, IMGLAYER *layer, int)
{
    layer->interlaced = FALSE;
    layer->userInput = FALSE;
    layer->delay = 0;
    layer->disposal = 0;
    layer->layerRect = CRect(0, 0, m_width, m_height);
    layer->alpha = FALSE;
    layer->bytesPerPixel = 1;
}

void CWbmpDecoder2::DoDecode(DecodeSource *source, IMGLAYER *layer, int, int)
{
    const int outWidth = layer->outputSize.cx;
    const int outHeight = layer->outputSize.cy;
    if (!layer->pixels || outWidth <= 0 || outHeight <= 0)
        return;
    const CRect picture(0, 0, m_width, m_height);
    // The crop is the requested rectangle trimmed to the picture; if nothing is left, pixels and
    // palette stay untouched and no error is raised.
    if (!m_crop.IntersectRect(&picture, &layer->sourceRect))
        return;
    if (PALETTEBLOCK *palette = layer->paletteTarget) {
        palette->version = PALETTEBLOCK::kVersion;
        palette->count = 2;
        palette->entries[0] = PALETTEENTRY{0, 0, 0, 0};
        palette->entries[1] = PALETTEENTRY{255, 255, 255, 0};
    }
    // 64-bit operands keep x * cw and y * ch from overflowing before the division.
    const std::int64_t cw = m_crop.Width();
    const std::int64_t ch = m_crop.Height();
    BYTE *row = nullptr;
    // Both maps round down, so the last entry stays inside the crop. The output is filled with
    // white first, and only clear bits are written later. For a crop of 8 columns from bit 3,
    // cover is (8 + 3 + 7) / 8 = 2 bytes.
    DECODE_TRY {
        m_columnMap = static_cast<int *>(pixread::AllocateDecodeBlock(
            sizeof(int) * static_cast<std::uint64_t>(outWidth), {ERRMOD_WBMP_DECODER, kPlace, places::kColumnMap}));
        m_rowMap = static_cast<int *>(pixread::AllocateDecodeBlock(
            sizeof(int) * static_cast<std::uint64_t>(outHeight), {ERRMOD_WBMP_DECODER, kPlace, places::kRowMap}));
        for (int x = 0; x < outWidth; ++x)
            m_columnMap[x] = static_cast<int>(x * cw / outWidth);
        for (int y = 0; y < outHeight; ++y)
            m_rowMap[y] = static_cast<int>(y * ch / outHeight);

        const std::ptrdiff_t outRowBytes = outWidth + layer->extraPixels;
        std::memset(layer->pixels, 1, static_cast<std::size_t>(outRowBytes) * static_cast<std::size_t>(outHeight));

        m_bitOffset = m_crop.left & 7;
        const std::int64_t fileRowBytes = (std::int64_t{m_width} + 7) / 8;
        const int cover = static_cast<int>((cw + m_bitOffset + 7) / 8);
        if (pixread::kTakeCopies)
            row = static_cast<BYTE *>(pixread::AllocateDecodeBlock(static_cast<std::uint64_t>(cover),
                                                                   {ERRMOD_WBMP_DECODER, kPlace, places::kRowBuffer}));
        int previous = -1;
        for (int y = 0; y < outHeight; ++y) {
            BYTE *out = layer->pixels + y * outRowBytes;
            const int r = m_crop.top + m_rowMap[y];
            // The row map never decreases, so output rows sharing a source row are neighbours and
            // the row just written can be copied without another read.
            if (y > 0 && r == previous) {
                std::memcpy(out, out - outRowBytes, static_cast<std::size_t>(outWidth));
                continue;
            }
            previous = r;
            // If the seek fails, got stays 0 and the whole row keeps its white fill.
            int got = 0;
            const BYTE *bits = row;
            if (pixread::SeekTo(source, m_dataOffset + r * fileRowBytes + m_crop.left / 8))
                bits = pixread::TakeBytes(source, row, cover, &got);
            // Bytes a short source did not give leave their pixels white.
            for (int x = 0; x < outWidth; ++x) {
                // Bits count from the most significant end: bit 10 is byte 1 under mask 0x80 >> 2
                // = 0x20.
                const int bit = m_bitOffset + m_columnMap[x];
                if ((bit >> 3) < got && !(bits[bit >> 3] & (0x80 >> (bit & 7))))
                    out[x] = 0;
            }
        }
    } DECODE_CATCH(e) {
        // The working memory is freed before the error is passed on, as control does not reach the
        // lines after the block then.
        pixread::FreeDecodeBlock(row);
        ReleaseMaps();
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    pixread::FreeDecodeBlock(row);
    ReleaseMaps();
}
