/*
 * Turns GIF data into palette indices, one byte a pixel. StartDecode walks the blocks once and
 * only notes where each frame and its control extension lie; LayerInfo and DoDecode seek back to
 * those positions, so StartDecode has to come first. DoDecode then reads on in file order: frame
 * header, local palette, code size, sub-blocks. DecodeLine unpacks the LZW codes a line at a time
 * and keeps its state in members between calls, while DecodeInOrder and DecodeInterlaced pick the
 * lines and scale them into the layer.
 */
#include "imagedecode/gif_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "imagedecode/byte_reader.h"
#include "imagedecode/decode_error.h"
#include "imagedecode/nearest_map.h"

namespace {

// Places of the component's errors.
constexpr DWORD kPlaceScan = 33;
constexpr DWORD kPlaceLineBuffer = 63;
constexpr DWORD kPlaceLzw = 64;

constexpr DWORD kCodeMasks[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};

[[noreturn]] void RaiseBadData(DWORD place, DWORD step)
{
    pixread::RaiseDecodeError(IDS_ERR_BAD_IMAGE_DATA, ERRMOD_GIF_DECODER, place, step);
}

int Le16(const BYTE *p) { return p[0] | (p[1] << 8); }

// n bytes from the position into out; bytes the source does not supply
// count as 0 (in both builds: the file scan stops at the end of the data).
// FALSE when not one byte came.
BOOL ReadZeroFilled(DecodeSource *source, BYTE *out, int n)
{
    int got = 0;
    const BYTE *bytes = pixread::TakeAvailable(source, out, n, &got);
    // The returned pointer need not be out, so the bytes are copied when it is not. Clearing the
    // tail lets callers parse a cut-off header without checking the result.
    if (bytes != out)
        std::memcpy(out, bytes, static_cast<std::size_t>(got));
    std::memset(out + got, 0, static_cast<std::size_t>(n - got));
    return got > 0;
}

// One byte of the file scan; FALSE at the end of the source.
BOOL ScanByte(DecodeSource *source, BYTE *byte)
{
    int got = 0;
    const BYTE *bytes = pixread::TakeAvailable(source, byte, 1, &got);
    if (got < 1)
        return FALSE;
    *byte = bytes[0];
    return TRUE;
}

// One byte of a frame's data; FALSE at the end of the source (the camera
// program's build raises 46023 there: its frame data is cut short).
BOOL ReadByte(DecodeSource *source, BYTE *byte)
{
    int got = 0;
    const BYTE *bytes = pixread::TakeBytes(source, byte, 1, &got);
    if (got < 1)
        return FALSE;
    *byte = bytes[0];
    return TRUE;
}

} // namespace

CGifDecoder2::CGifDecoder2() noexcept
    : m_screenWidth(0), m_screenHeight(0), m_frameCount(0), m_globalCount(0), m_globalPalette{},
      m_backgroundIndex(0), m_globalBits(0), m_minCodeSize(0), m_clearCode(0), m_endCode(0), m_nextCode(0),
      m_codeWidth(0), m_widthLimit(0), m_previous(kNoCode), m_previousFirst(0), m_stackDepth(0), m_bitBuffer(0),
      m_bitCount(0), m_dataEnded(TRUE), m_blockSize(0), m_blockNext(0), m_block(nullptr)
{
}

CGifDecoder2::~CGifDecoder2() { EndDecode(); }

// Both lists and the count go together: index i means the same frame in either list, and
// m_frameCount bounds the access to both.
void CGifDecoder2::EndDecode()
{
    m_controlPositions.RemoveAll();
    m_framePositions.RemoveAll();
    m_frameCount = 0;
}

// Walks size-prefixed sub-blocks up to and including the zero size that closes them: 03 a b c 00
// takes five bytes. FALSE means the source ended first.
BOOL CGifDecoder2::SkipSubBlocks(DecodeSource *source)
{
    for (;;) {
        BYTE size = 0;
        if (!ScanByte(source, &size))
            return FALSE;
        if (size == 0)
            return TRUE;
        if (!pixread::SkipBytes(source, size))
            return FALSE;
    }
}

void CGifDecoder2::StartDecode(DecodeSource *source, IMGINFO *info)
{
    EndDecode();
    m_globalCount = 0;
    std::memset(m_globalPalette, 0, sizeof m_globalPalette);

    pixread::SeekSource(source, 0, 0);
    BYTE header[6];
    int got = 0;
    const BYTE *signature = pixread::TakeAvailable(source, header, 6, &got);
    if (got < 6 || std::memcmp(signature, "GIF8", 4) != 0 || (signature[4] != '7' && signature[4] != '9') ||
        signature[5] != 'a')
        RaiseBadData(kPlaceScan, 1);

    BYTE screen[7];
    ReadZeroFilled(source, screen, 7);
    m_screenWidth = Le16(screen);
    m_screenHeight = Le16(screen + 2);
    const BYTE packed = screen[4];
    m_backgroundIndex = screen[5];
    // Kept even when no global table follows, because StartLzw falls back on it. Packed F7 gives 8
    // bits, so 256 entries and 768 bytes.
    m_globalBits = (packed & 7) + 1;
    if (packed & 0x80) {
        BYTE table[256 * 3];
        const int count = 1 << m_globalBits;
        ReadZeroFilled(source, table, count * 3);
        for (int i = 0; i < count; ++i)
            m_globalPalette[i] = PALETTEENTRY{table[3 * i], table[3 * i + 1], table[3 * i + 2], 0};
        m_globalCount = count;
    }

    // The blocks, one introducer at a time; a file cut short ends the walk
    // with the frames found so far.
    DWORD pendingControl = 0;
    for (bool walking = true; walking;) {
        BYTE introducer = 0;
        if (!ScanByte(source, &introducer))
            break;
        switch (introducer) {
        case ';':
            walking = false;
            break;
        case '!': {
            BYTE label = 0;
            if (!ScanByte(source, &label)) {
                walking = false;
                break;
            }
            // Any other extension between a control extension and its image
            // cancels the control.
            pendingControl = label == 0xF9 ? static_cast<DWORD>(pixread::SourcePosition(source)) : 0;
            walking = SkipSubBlocks(source);
            break;
        }
        case ',': {
            // A control position of 0 means none; a real one is never 0, as the signature comes
            // first. The frame is recorded before its data is skipped, so one that is cut short
            // still counts.
            m_controlPositions.Add(pendingControl);
            m_framePositions.Add(static_cast<DWORD>(pixread::SourcePosition(source)));
            ++m_frameCount;
            pendingControl = 0;
            BYTE framePacked = 0;
            BYTE codeSize = 0;
            // Passes position and size, the packed byte, the local table if bit 7 is set, the code
            // size and the data. Packed 81 means 3 << 2 = 12 bytes of table, four colours.
            walking = pixread::SkipBytes(source, 8) && ScanByte(source, &framePacked) &&
                      (!(framePacked & 0x80) || pixread::SkipBytes(source, 3 << ((framePacked & 7) + 1))) &&
                      ScanByte(source, &codeSize) && SkipSubBlocks(source);
            break;
        }
        default:
            // An unknown introducer is an error only before the first frame; later it ends the
            // walk as ';' does and keeps the frames found.
            if (m_frameCount == 0)
                RaiseBadData(kPlaceScan, 31);
            walking = false;
            break;
        }
    }
    if (m_frameCount == 0)
        RaiseBadData(kPlaceScan, 32);

    if (!info)
        return;
    info->format = FILETYPE_GIF;
    info->bitsPerPixel = 8;
    info->greyscale = FALSE;
    info->flags = 1;
    info->layerCount = m_frameCount;
    info->size = CSize(m_screenWidth, m_screenHeight);
    if (m_globalCount > 0 && m_backgroundIndex < m_globalCount) {
        const PALETTEENTRY &entry = m_globalPalette[m_backgroundIndex];
        info->background = static_cast<int>(RGB(entry.peRed, entry.peGreen, entry.peBlue));
    } else {
        info->background = 0xFFFFFF;
    }
    info->palette.version = PALETTEBLOCK::kVersion;
    info->palette.count = static_cast<WORD>(m_globalCount);
    std::memcpy(info->palette.entries, m_globalPalette, sizeof m_globalPalette);
}

// Leaves the source just behind the packed byte, where the local table or the code size comes
// next. CopyFramePalette and StartLzw rely on that place.
void CGifDecoder2::ReadFrameHeader(DecodeSource *source, int index, FrameHeader *header)
{
    pixread::SeekSource(source, static_cast<int>(m_framePositions[index]), 0);
    BYTE bytes[9];
    ReadZeroFilled(source, bytes, 9);
    header->left = Le16(bytes);
    header->top = Le16(bytes + 2);
    header->width = Le16(bytes + 4);
    header->height = Le16(bytes + 6);
    header->packed = bytes[8];
}

// Reads a local table even without a target, because the code size that StartLzw needs lies behind
// it. A frame without its own table gets the global one, and nothing is read.
void CGifDecoder2::CopyFramePalette(DecodeSource *source, const FrameHeader &header, PALETTEBLOCK *target)
{
    if (header.packed & 0x80) {
        const int count = 1 << ((header.packed & 7) + 1);
        BYTE table[256 * 3];
        ReadZeroFilled(source, table, count * 3);
        if (!target)
            return;
        target->version = PALETTEBLOCK::kVersion;
        target->count = static_cast<WORD>(count);
        for (int i = 0; i < count; ++i)
            target->entries[i] = PALETTEENTRY{table[3 * i], table[3 * i + 1], table[3 * i + 2], 0};
        return;
    }
    if (!target)
        return;
    target->version = PALETTEBLOCK::kVersion;
    target->count = static_cast<WORD>(m_globalCount);
    std::memcpy(target->entries, m_globalPalette, sizeof(PALETTEENTRY) * static_cast<std::size_t>(m_globalCount));
}

void CGifDecoder2::LayerInfo(DecodeSource *source, IMGLAYER *layer, int index)
{
    if (index < 0 || index >= m_frameCount)
        return;
    const DWORD control = m_controlPositions[index];
    if (control != 0) {
        pixread::SeekSource(source, static_cast<int>(control), 0);
        BYTE bytes[5];
        ReadZeroFilled(source, bytes, 5);
        // The noted position lies behind the F9 label, so bytes[0] is the block's size. Packed 09
        // gives disposal 2, no user input and a transparent index in bytes[4].
        const BYTE packed = bytes[1];
        layer->disposal = (packed >> 2) & 7;
        layer->userInput = (packed >> 1) & 1;
        layer->delay = Le16(bytes + 2);
        layer->transparent = (packed & 1) ? bytes[4] : -1;
    } else {
        layer->disposal = 0;
        layer->userInput = 0;
        layer->delay = 100;   // one second
        layer->transparent = -1;
    }
    FrameHeader header;
    ReadFrameHeader(source, index, &header);
    layer->layerRect = CRect(header.left, header.top, header.left + header.width, header.top + header.height);
    layer->interlaced = (header.packed >> 6) & 1;
    layer->bytesPerPixel = 1;
    layer->alpha = FALSE;
    if (layer->paletteTarget)
        CopyFramePalette(source, header, layer->paletteTarget);
}

// Code size 2 gives clear 4, end 5, first free code 6, width 3 and limit 8. Suffixes stay, since
// an entry counts as defined only by its prefix. DecodeLine repeats these steps on its locals at a
// clear code, so a change here belongs there too.
void CGifDecoder2::ClearTable() noexcept
{
    std::fill(std::begin(m_prefix), std::end(m_prefix), static_cast<WORD>(kNoCode));
    m_nextCode = m_endCode + 1;
    m_codeWidth = m_minCodeSize + 1;
    m_widthLimit = 1 << m_codeWidth;
    m_previous = kNoCode;
}

// Must run before a frame's first DecodeLine. A code size of 0, or none read, becomes
// m_globalBits, which StartDecode sets to 1 to 8.
void CGifDecoder2::StartLzw(DecodeSource *source)
{
    m_stackDepth = 0;
    m_bitBuffer = 0;
    m_bitCount = 0;
    m_blockSize = 0;
    m_blockNext = 0;
    m_block = m_blockData;
    m_dataEnded = FALSE;
    BYTE codeSize = 0;
    if (!ReadByte(source, &codeSize))
        m_dataEnded = TRUE;
    if (codeSize == 0)
        codeSize = static_cast<BYTE>(m_globalBits);
    // The code masks stop at 12 bits: wider codes cannot be read.
    if (codeSize > 11)
        RaiseBadData(kPlaceLzw, 3);
    m_minCodeSize = codeSize;
    m_clearCode = 1 << codeSize;
    m_endCode = m_clearCode + 1;
    ClearTable();
}

// Makes the next sub-block current. m_block may point away from m_blockData, to wherever TakeBytes
// has the bytes, so reads go through m_block. A size of 0, or no bytes at all, ends the data for
// good; a short block counts with what it has.
BOOL CGifDecoder2::NextBlock(DecodeSource *source)
{
    m_blockSize = 0;
    m_blockNext = 0;
    if (m_dataEnded)
        return FALSE;
    BYTE size = 0;
    int got = 0;
    if (ReadByte(source, &size) && size != 0)
        m_block = pixread::TakeBytes(source, m_blockData, size, &got);
    if (got == 0) {
        m_dataEnded = TRUE;
        return FALSE;
    }
    m_blockSize = got;
    return TRUE;
}

// Fills up to width pixels; what a code yields beyond that waits on the stack for the next call.
// FALSE comes only when, on entry, the data had ended and the stack was empty. A line that runs
// dry midway still gives TRUE, and the rest of it shows what the buffer held from the line decoded
// before.
BOOL CGifDecoder2::DecodeLine(DecodeSource *source, BYTE *line, int width)
{
    if (m_dataEnded && m_stackDepth == 0)
        return FALSE;
    // The state in locals: stores into the line (bytes) would otherwise make
    // the compiler read every member again after each pixel.
    BYTE *const stack = m_stack;
    BYTE *const suffix = m_suffix;
    WORD *const prefix = m_prefix;
    const int clear = m_clearCode;
    const int end = m_endCode;
    int depth = m_stackDepth;
    DWORD bits = m_bitBuffer;
    int count = m_bitCount;
    int codeWidth = m_codeWidth;
    int widthLimit = m_widthLimit;
    int next = m_nextCode;
    int previous = m_previous;
    int previousFirst = m_previousFirst;
    const BYTE *block = m_block;
    int blockNext = m_blockNext;
    int blockSize = m_blockSize;
    bool ended = m_dataEnded;

    int filled = 0;
    while (filled < width && depth > 0)
        line[filled++] = stack[--depth];
    while (filled < width && !ended) {
        // The next code: its bits, least significant first, from the sub-blocks.
        while (count < codeWidth) {
            if (blockNext >= blockSize) {
                m_blockNext = blockNext;
                if (!NextBlock(source)) {
                    ended = true;
                    break;
                }
                block = m_block;
                blockNext = 0;
                blockSize = m_blockSize;
            }
            // New bytes go in above the bits still waiting. With width 3, byte 8C gives 4, then 1,
            // and its last 2 bits wait for the next byte. At most 11 + 8 bits are held, so the
            // DWORD suffices.
            bits |= static_cast<DWORD>(block[blockNext++]) << count;
            count += 8;
        }
        if (ended)
            break;   // the data ended: the rest of the line keeps what it held
        const int code = static_cast<int>(bits & kCodeMasks[codeWidth]);
        bits >>= codeWidth;
        count -= codeWidth;
        // A full table stays as it is until a clear code: only a read that
        // moves the next code on may define an entry.
        const bool advanced = next < kTableSize + 1;
        // From here on, the entry this code may define is next - 2. With code size 2, the third
        // code after a clear defines entry 7 and moves next to 9, past the limit 8, so the fourth
        // is read with 4 bits.
        if (advanced)
            ++next;
        if (next > widthLimit && codeWidth < 12) {
            widthLimit <<= 1;
            ++codeWidth;
        }

        if (code == end) {
            ended = true;
            break;
        }
        if (code == clear) {
            std::fill(prefix, prefix + kTableSize, static_cast<WORD>(kNoCode));
            next = end + 1;
            codeWidth = m_minCodeSize + 1;
            widthLimit = 1 << codeWidth;
            previous = kNoCode;
            continue;
        }
        int first;
        if (code < clear) {
            line[filled++] = static_cast<BYTE>(code);
            first = code;
        } else {
            int trace = code;
            if (prefix[code] == kNoCode) {
                // Only the code being defined may come without an entry: the
                // previous string and its own first pixel.
                if (code != next - 2 || previous == kNoCode)
                    RaiseBadData(kPlaceLzw, 1);
                // Pushed first to come out last. With code size 2, codes 1 and 6 after a clear: 6
                // is the entry being defined, so its string is 1 followed by 1.
                stack[depth++] = static_cast<BYTE>(previousFirst);
                trace = previous;
            }
            // Follows the prefixes down to a plain pixel, pushing suffixes from last to first. The
            // link count bounds the walk and so the stack's depth.
            int links = 0;
            while (trace > clear && trace < kTableSize) {
                if (++links >= kTableSize - 2)
                    RaiseBadData(kPlaceLzw, 2);
                stack[depth++] = suffix[trace];
                trace = prefix[trace];
            }
            if (trace >= kTableSize)
                RaiseBadData(kPlaceLzw, 2);
            stack[depth++] = static_cast<BYTE>(trace);
            first = trace;
            while (filled < width && depth > 0)
                line[filled++] = stack[--depth];
        }
        // The new entry is the previous string plus this one's first pixel, known only after the
        // trace. After a clear there is no previous string and so no entry.
        if (previous != kNoCode && advanced) {
            prefix[next - 2] = static_cast<WORD>(previous);
            suffix[next - 2] = static_cast<BYTE>(first);
        }
        previous = code;
        previousFirst = first;
    }

    // An error skips this and leaves the members stale, so StartLzw has to run before DecodeLine
    // is used again. NextBlock has already set m_block and m_blockSize.
    m_stackDepth = depth;
    m_bitBuffer = bits;
    m_bitCount = count;
    m_codeWidth = codeWidth;
    m_widthLimit = widthLimit;
    m_nextCode = next;
    m_previous = previous;
    m_previousFirst = previousFirst;
    m_blockNext = blockNext;
    m_dataEnded = ended;
    return TRUE;
}

void CGifDecoder2::DecodeInOrder(DecodeSource *source, IMGLAYER *layer, const FrameHeader &header,
                                 const CRect &part, BYTE *line)
{
    const int width = layer->outputSize.cx;
    const int height = layer->outputSize.cy;
    const std::ptrdiff_t rowBytes = width + layer->extraPixels;
    // Lines above the part are decoded and dropped, since LZW codes build on those before them.
    for (int m = 0; m < part.top; ++m)
        DecodeLine(source, line, header.width);
    pixread::NearestStep rows(part.top, part.Height(), height);
    // One before the part, so the first output row is decoded and does not copy from a row above
    // the buffer.
    int decoded = part.top - 1;   // the last line decoded
    BOOL stored = FALSE;
    for (int y = 0; y < height; ++y, rows.Next()) {
        BYTE *out = layer->pixels + y * rowBytes;
        const int r = rows.Value();
        if (r == decoded) {
            if (stored)
                std::memcpy(out, out - rowBytes, static_cast<std::size_t>(width));
            continue;
        }
        while (decoded < r) {
            stored = DecodeLine(source, line, header.width);
            ++decoded;
        }
        if (!stored)
            return;   // the data ended: the rows below keep what they held
        pixread::MapRow1(line, part.left, part.Width(), out, width);
    }
}

void CGifDecoder2::DecodeInterlaced(DecodeSource *source, IMGLAYER *layer, const FrameHeader &header,
                                    const CRect &part, BYTE *line)
{
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    const std::int64_t width = layer->outputSize.cx;
    const std::int64_t height = layer->outputSize.cy;
    const std::int64_t sh = part.Height();
    const std::ptrdiff_t rowBytes = width + layer->extraPixels;
    for (int pass = 0; pass < 4; ++pass) {
        for (int m = kStart[pass]; m < header.height; m += kStep[pass]) {
            if (!DecodeLine(source, line, header.width))
                return;
            if (m < part.top || m >= part.bottom)
                continue;
            // The output rows y with top + y * sh / height == m.
            const std::int64_t k = m - part.top;
            // Both bounds round up. With sh 3 and height 5, k = 1 gives (5 + 2) / 3 = 2 and (10 +
            // 2) / 3 = 4, so rows 2 and 3. When shrinking, the range can be empty and the line is
            // dropped.
            const std::int64_t first = (k * height + sh - 1) / sh;
            const std::int64_t end = std::min(height, ((k + 1) * height + sh - 1) / sh);
            for (std::int64_t y = first; y < end; ++y)
                pixread::MapRow1(line, part.left, part.Width(), layer->pixels + y * rowBytes,
                                 static_cast<int>(width));
        }
    }
}

void CGifDecoder2::DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int)
{
    if (index < 0 || index >= m_frameCount || !layer->pixels || layer->outputSize.cx <= 0 ||
        layer->outputSize.cy <= 0)
        return;
    FrameHeader header;
    ReadFrameHeader(source, index, &header);
    const CRect frame(header.left, header.top, header.left + header.width, header.top + header.height);
    CRect part;
    // Frame and sourceRect share the screen's coordinates; the part is then moved to count from
    // the frame's corner, as decoded lines do. Past this test header.width is above 0.
    if (!part.IntersectRect(&frame, &layer->sourceRect))
        return;
    part.OffsetRect(-header.left, -header.top);

    BYTE *line = static_cast<BYTE *>(
        pixread::AllocateDecodeBlock(static_cast<std::size_t>(header.width), {ERRMOD_GIF_DECODER, kPlaceLineBuffer, 11}));
    // Cleared so that data ending within the first line gives index 0, not leftover memory.
    std::memset(line, 0, static_cast<std::size_t>(header.width));
    // Nothing else owns the line buffer, so it is freed on both ways out, before an error goes on
    // to the caller.
    DECODE_TRY {
        CopyFramePalette(source, header, layer->paletteTarget);
        StartLzw(source);
        if (header.packed & 0x40)
            DecodeInterlaced(source, layer, header, part, line);
        else
            DecodeInOrder(source, layer, header, part, line);
    } DECODE_CATCH(e) {
        pixread::FreeDecodeBlock(line);
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    pixread::FreeDecodeBlock(line);
}
