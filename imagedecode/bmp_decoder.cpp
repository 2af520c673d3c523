#include "imagedecode/bmp_decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "imagedecode/byte_reader.h"
#include "imagedecode/decode_error.h"
#include "imagedecode/nearest_map.h"

namespace {

constexpr DWORD kPlaceHeader = 137;
constexpr DWORD kPlaceDecode = 76;
constexpr pixread::AllocationSite kRowBufferSite{ERRMOD_BMP_DECODER, kPlaceDecode, 11};

[[noreturn]] void RaiseBadData(DWORD place, DWORD step)
{
    pixread::RaiseDecodeError(IDS_ERR_BAD_IMAGE_DATA, ERRMOD_BMP_DECODER, place, step);
}

int Le16(const BYTE *p) { return p[0] | (p[1] << 8); }
int Le32(const BYTE *p)
{
    return static_cast<int>(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                            (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
}

// n bytes from the position into out; bytes the source does not supply
// count as 0 (the camera program's build raises 46023 for them instead).
// The number that came.
int ReadFilled(DecodeSource *source, BYTE *out, int n)
{
    int got = 0;
    const BYTE *bytes = pixread::TakeBytes(source, out, n, &got);
    if (bytes != out && got > 0)
        std::memmove(out, bytes, static_cast<std::size_t>(got));
    if (got < n)
        std::memset(out + got, 0, static_cast<std::size_t>(n - got));
    return got;
}

} // namespace

// One file row at a time: uncompressed rows through a scratch buffer of the
// row's bytes, RLE rows from a stream in which bytes past the end of the
// data read as 0 (so a cut row ends at an end-of-line escape).
struct CBmpDecoder2::RowReader {
    DecodeSource *source;
    int width;
    int bitCount;
    int is565;
    bool rle4;
    bool rle8;
    std::int64_t rowBytes;   // an uncompressed row, padding included
    BYTE *scratch;           // room for scratchBytes (Pixread's build only)
    int scratchBytes;
    bool ended;              // the data has run out: later rows give nothing

    // Passes the next rows: uncompressed ones in one move, RLE ones decoded
    // without being stored.
    void Skip(std::int64_t rows)
    {
        if (rows <= 0 || ended)
            return;
        if (rle4 || rle8) {
            for (; rows > 0 && !ended; --rows)
                RleRow(nullptr);
            return;
        }
        const std::int64_t position = pixread::SourcePosition(source);
        const std::int64_t left = pixread::SourceSize(source) - position;
        // Rows beyond the data: any place past its end stands for them.
        const std::int64_t target = left < 0 || rows > left / rowBytes ? position + std::max<std::int64_t>(left, 0) + 1
                                                                         : position + rows * rowBytes;
        if (!pixread::SeekTo(source, target))
            ended = true;
    }

    // Decodes one row into dest (pixels of 1 or 3 bytes). The pixels 0 to
    // the result - 1 were given; the others keep what dest held.
    int Row(BYTE *dest)
    {
        if (ended)
            return 0;
        if (rle4 || rle8)
            return RleRow(dest);
        const int want = static_cast<int>(std::min<std::int64_t>(rowBytes, pixread::kTakeCopies ? scratchBytes : INT_MAX));
        int got = 0;
        const BYTE *bytes = pixread::TakeBytes(source, scratch, want, &got);
        if (got < rowBytes)
            ended = true;   // a file row beyond the data: the rows above it are too
        return Convert(bytes, got, dest);
    }

    // The pixels that got bytes of a file row hold, converted into dest.
    int Convert(const BYTE *p, int got, BYTE *dest) const
    {
        const std::int64_t bits = std::int64_t{got} * 8;
        int count = 0;
        switch (bitCount) {
        case 1:
            count = static_cast<int>(std::min<std::int64_t>(width, bits));
            for (int x = 0; x < count; ++x)
                dest[x] = (p[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 2:
            count = static_cast<int>(std::min<std::int64_t>(width, bits / 2));
            for (int x = 0; x < count; ++x)
                dest[x] = (p[x >> 2] >> (6 - 2 * (x & 3))) & 3;
            break;
        case 4:
            count = static_cast<int>(std::min<std::int64_t>(width, bits / 4));
            for (int x = 0; x < count; ++x)
                dest[x] = (x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4);
            break;
        case 8:
            count = std::min(width, got);
            std::memcpy(dest, p, static_cast<std::size_t>(count));
            break;
        case 16:
            count = std::min(width, got / 2);
            for (int x = 0; x < count; ++x) {
                const int v = Le16(p + 2 * x);
                BYTE *out = dest + 3 * x;
                out[0] = static_cast<BYTE>((v & 0x1F) << 3);
                out[1] = static_cast<BYTE>(is565 ? (v >> 3) & 0xF8 : (v >> 2) & 0xF8);
                out[2] = static_cast<BYTE>(is565 ? (v >> 8) & 0xF8 : (v >> 7) & 0xF8);
            }
            break;
        case 24:
            count = std::min(width, got / 3);
            std::memcpy(dest, p, static_cast<std::size_t>(count) * 3);
            break;
        default:   // 32: the fourth byte is dropped
            count = std::min(width, got / 4);
            for (int x = 0; x < count; ++x) {
                dest[3 * x] = p[4 * x];
                dest[3 * x + 1] = p[4 * x + 1];
                dest[3 * x + 2] = p[4 * x + 2];
            }
            break;
        }
        return count;
    }

    // n bytes of the RLE stream into out, zero-filled past the end.
    void Take(BYTE *out, int n)
    {
        if (ReadFilled(source, out, n) < n)
            ended = true;
    }

    void Store(BYTE *dest, int x, int value) const
    {
        if (dest && x < width)
            dest[x] = static_cast<BYTE>(value);
    }

    int RleRow(BYTE *dest)
    {
        int x = 0;
        for (;;) {
            if (x >= width) {
                // The row is full: an end of line right here belongs to it.
                const std::int64_t before = pixread::SourcePosition(source);
                BYTE next[2];
                int got = 0;
                const BYTE *peek = pixread::TakeAvailable(source, next, 2, &got);
                if (got == 2 && peek[0] == 0 && peek[1] == 0)
                    return width;
                if (got > 0)
                    pixread::SeekTo(source, before);
                return width;
            }
            BYTE pair[2];
            Take(pair, 2);
            const int n = pair[0];
            const int v = pair[1];
            if (n > 0) {
                // Pixels past the width are not stored.
                for (int i = 0; i < n && x < width; ++i, ++x)
                    Store(dest, x, rle4 ? ((i & 1) ? v & 0x0F : v >> 4) : v);
                continue;
            }
            if (v == 0)
                return x;   // end of line
            if (v == 1)
                return x;   // end of bitmap: ends the row
            if (v == 2) {
                // Delta: its offsets are consumed; the row ends and nothing moves.
                BYTE offsets[2];
                Take(offsets, 2);
                return x;
            }
            // An absolute run of v pixels, padded to a 16-bit boundary.
            const int bytes = rle4 ? (v + 1) / 2 : v;
            BYTE data[256];
            Take(data, bytes + (bytes & 1));
            for (int i = 0; i < v; ++i, ++x) {
                if (x >= width)
                    continue;
                Store(dest, x, rle4 ? ((i & 1) ? data[i >> 1] & 0x0F : data[i >> 1] >> 4) : data[i]);
            }
            if (ended)
                return std::min(x, width);
        }
    }
};

CBmpDecoder2::CBmpDecoder2() noexcept { Reset(); }

CBmpDecoder2::~CBmpDecoder2() { Reset(); }

void CBmpDecoder2::Reset() noexcept
{
    m_dataOffset = 0;
    m_width = 0;
    m_height = 0;
    m_coloursUsed = 0;
    m_paletteOffset = 0;
    m_paletteEntrySize = 0;
    m_bitCount = 0;
    m_is565 = 0;
    m_compression = 0;
    m_xResolution = -1;
    m_yResolution = -1;
}

void CBmpDecoder2::EndDecode() { Reset(); }

void CBmpDecoder2::ReadHeader(DecodeSource *source)
{
    pixread::SeekSource(source, 0, 0);
    BYTE file[14];
    ReadFilled(source, file, 14);
    if (file[0] != 'B' || file[1] != 'M')
        RaiseBadData(kPlaceHeader, 1);
    m_dataOffset = Le32(file + 10);

    const std::int64_t headerStart = pixread::SourcePosition(source);
    BYTE header[64];
    ReadFilled(source, header, 4);
    const int size = Le32(header);
    pixread::SeekTo(source, headerStart);
    if (size == 12) {
        ReadFilled(source, header, 12);
        m_width = Le16(header + 4);
        m_height = Le16(header + 6);
        m_bitCount = Le16(header + 10);
        m_paletteEntrySize = 3;
        if (Le16(header + 8) != 1 || m_width == 0 || m_height == 0 || m_bitCount == 0)
            RaiseBadData(kPlaceHeader, 11);
    } else {
        if (size != 40 && size != 64)
            RaiseBadData(kPlaceHeader, 13);
        ReadFilled(source, header, size);
        m_width = Le32(header + 4);
        m_height = Le32(header + 8);
        m_bitCount = Le16(header + 14);
        m_compression = Le32(header + 16);
        const int xPerMetre = Le32(header + 24);
        const int yPerMetre = Le32(header + 28);
        m_coloursUsed = Le32(header + 32);
        if (xPerMetre != 0 && yPerMetre != 0) {
            m_xResolution = static_cast<int>(xPerMetre * 0.0254 + 0.5);
            m_yResolution = static_cast<int>(yPerMetre * 0.0254 + 0.5);
        }
        m_paletteEntrySize = 4;
        if (Le16(header + 12) != 1 || m_width == 0 || m_height == 0 || m_bitCount == 0)
            RaiseBadData(kPlaceHeader, 12);
        if (m_bitCount == 16 && m_compression == 3) {
            // Red, green and blue masks; only green tells 5-6-5 from 5-5-5.
            BYTE masks[12];
            ReadFilled(source, masks, 12);
            m_is565 = Le32(masks + 4) == 0x07E0;
        }
    }
    if (m_bitCount <= 8)
        m_paletteOffset = static_cast<int>(pixread::SourcePosition(source));
}

void CBmpDecoder2::ReadPalette(DecodeSource *source, PALETTEBLOCK *block)
{
    const int count = m_coloursUsed >= 1 && m_coloursUsed <= 256 ? m_coloursUsed : 1 << m_bitCount;
    block->version = PALETTEBLOCK::kVersion;
    block->count = static_cast<WORD>(count);
    const std::int64_t remembered = pixread::SourcePosition(source);
    pixread::SeekTo(source, m_paletteOffset);
    BYTE entries[256 * 4];
    ReadFilled(source, entries, count * m_paletteEntrySize);
    for (int i = 0; i < count; ++i) {
        const BYTE *entry = entries + i * m_paletteEntrySize;
        block->entries[i] = PALETTEENTRY{entry[2], entry[1], entry[0], 0};
    }
    // Entries past the count are black.
    std::memset(block->entries + count, 0, sizeof(PALETTEENTRY) * static_cast<std::size_t>(PALETTEBLOCK::kEntries - count));
    pixread::SeekTo(source, remembered);
}

void CBmpDecoder2::StartDecode(DecodeSource *source, IMGINFO *info)
{
    Reset();
    ReadHeader(source);
    if (!info)
        return;
    info->format = FILETYPE_BMP;
    info->background = -1;
    info->bitsPerPixel = m_bitCount;
    info->layerCount = 1;
    info->flags = 1;
    info->greyscale = FALSE;
    info->size = CSize(m_width, m_height);
    info->xResolution = m_xResolution;
    info->yResolution = m_yResolution;
    if (m_bitCount <= 8)
        ReadPalette(source, &info->palette);
    else
        info->palette.count = 0;
}

void CBmpDecoder2::LayerInfo(DecodeSource *, IMGLAYER *layer, int)
{
    layer->interlaced = FALSE;
    layer->userInput = FALSE;
    layer->delay = 0;
    layer->disposal = 0;
    layer->layerRect = CRect(0, 0, m_width, m_height);
    layer->alpha = FALSE;
    layer->bytesPerPixel = m_bitCount <= 8 ? 1 : 3;
}

void CBmpDecoder2::DoDecode(DecodeSource *source, IMGLAYER *layer, int, int)
{
    const int outWidth = layer->outputSize.cx;
    const int outHeight = layer->outputSize.cy;
    if (!layer->pixels || outWidth <= 0 || outHeight <= 0)
        return;
    const CRect picture(0, 0, m_width, m_height);
    CRect part;
    if (!part.IntersectRect(&picture, &layer->sourceRect))
        return;
    const std::int64_t lw = m_width, lh = m_height;
    const std::int64_t sx = part.left, sy = part.top, sw = part.Width(), sh = part.Height();
    const int b = m_bitCount <= 8 ? 1 : 3;
    const std::ptrdiff_t outRowBytes = static_cast<std::ptrdiff_t>(outWidth + layer->extraPixels) * b;

    // In 64 bits: a width near 2^31 makes rows of several GiB, which cannot
    // be held and do not lie in any source.
    const bool straight = sx == 0 && sw == lw && outWidth == sw;
    BYTE *rowBuffer = nullptr;
    BYTE *scratch = nullptr;
    DECODE_TRY {
        if (!straight)
            rowBuffer = static_cast<BYTE *>(pixread::AllocateDecodeBlock(static_cast<std::uint64_t>(lw * b), kRowBufferSite));
        if (m_bitCount <= 8 && layer->paletteTarget)
            ReadPalette(source, layer->paletteTarget);

        RowReader reader{};
        reader.source = source;
        reader.width = m_width;
        reader.bitCount = m_bitCount;
        reader.is565 = m_is565;
        reader.rle4 = m_bitCount == 4 && m_compression != 0;
        reader.rle8 = m_bitCount == 8 && m_compression != 0;
        std::int64_t unpadded = 0;
        switch (m_bitCount) {
        case 1: unpadded = (lw + 7) / 8; break;
        case 2: unpadded = (lw + 3) / 4; break;
        case 4: unpadded = (lw + 1) / 2; break;
        case 8: unpadded = lw; break;
        case 16: unpadded = lw * 2; break;
        case 24: unpadded = lw * 3; break;
        case 32: unpadded = lw * 4; break;
        default: RaiseBadData(kPlaceDecode, 12);
        }
        reader.rowBytes = (unpadded + 3) & ~std::int64_t{3};

        if (!pixread::SeekTo(source, m_dataOffset))
            reader.ended = true;
        if (pixread::kTakeCopies && !reader.rle4 && !reader.rle8) {
            // No file row can give more bytes than the data holds.
            const std::int64_t left = pixread::SourceSize(source) - std::int64_t{m_dataOffset};
            reader.scratchBytes = static_cast<int>(std::clamp<std::int64_t>(std::min(reader.rowBytes, left), 1, INT_MAX));
            scratch = static_cast<BYTE *>(pixread::AllocateDecodeBlock(static_cast<std::uint64_t>(reader.scratchBytes), kRowBufferSite));
        }
        reader.scratch = scratch;

        // File rows run from the bottom image row up; pass those below the part.
        reader.Skip(lh - (sy + sh));
        std::int64_t next = sy + sh - 1;   // the image row the next file row holds

        std::int64_t previous = -1;   // the image row of output row t + 1
        for (int t = outHeight - 1; t >= 0; --t) {
            BYTE *out = layer->pixels + static_cast<std::ptrdiff_t>(t) * outRowBytes;
            const std::int64_t r = sy + std::int64_t{t} * sh / outHeight;
            if (r == previous) {
                std::memcpy(out, out + outRowBytes, static_cast<std::size_t>(outWidth) * b);
                continue;
            }
            if (reader.ended)
                break;   // the rows not reached keep what they held
            reader.Skip(next - r);
            if (reader.ended)
                break;
            const int given = reader.Row(straight ? out : rowBuffer);
            next = r - 1;
            previous = r;
            if (straight)
                continue;
            // Only pixels the row gave: a short row leaves the buffer's
            // older bytes behind, which are not this row's.
            pixread::NearestStep column(static_cast<int>(sx), static_cast<int>(sw), outWidth);
            for (int x = 0; x < outWidth; ++x, column.Next()) {
                const int c = column.Value();
                if (c >= given)
                    break;
                std::memcpy(out + static_cast<std::ptrdiff_t>(x) * b, rowBuffer + static_cast<std::ptrdiff_t>(c) * b,
                            static_cast<std::size_t>(b));
            }
        }
    } DECODE_CATCH(e) {
        pixread::FreeDecodeBlock(rowBuffer);
        pixread::FreeDecodeBlock(scratch);
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    pixread::FreeDecodeBlock(rowBuffer);
    pixread::FreeDecodeBlock(scratch);
}
