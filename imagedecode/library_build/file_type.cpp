// Pixread's file-type detection: four bytes at the start, the EPS preview
// words at 20, and last, in files above 540 bytes, the PICT opcodes at 522.
#include <cstring>

#include "imagedecode/byte_reader.h"
#include "imagedecode/decode_error.h"
#include "imagedecode/decoder_base.h"

namespace {

// n bytes at offset; bytes the source does not supply count as 0.
void ReadAt(DecodeSource *source, int offset, BYTE *bytes, int n)
{
    std::memset(bytes, 0, static_cast<std::size_t>(n));
    if (pixread::SeekSource(source, offset, 0) != 0)
        return;
    int got = 0;
    pixread::TakeBytes(source, bytes, n, &got);
}

bool Starts(const BYTE *b, const char *magic, int n) { return std::memcmp(b, magic, static_cast<std::size_t>(n)) == 0; }

int Detect(DecodeSource *source)
{
    BYTE b[4];
    ReadAt(source, 0, b, 4);
    if (Starts(b, "BM", 2))
        return FILETYPE_BMP;
    if (Starts(b, "GIF8", 4))
        return FILETYPE_GIF;
    if (Starts(b, "\x49\x49\x2A\x00", 4) || Starts(b, "\x4D\x4D\x00\x2A", 4))
        return FILETYPE_TIFF;
    if (Starts(b, "\xFF\xD8\xFF", 3))
        return FILETYPE_JPEG;
    if (Starts(b, "\x89PNG", 4))
        return FILETYPE_PNG;
    if (Starts(b, "\xC5\xD0\xD3\xC6", 4) || Starts(b, "\xC6\xD3\xD0\xC5", 4)) {
        // A DOS EPS header counts only with its preview: a non-zero offset
        // and a non-zero length.
        BYTE words[8];
        ReadAt(source, 20, words, 8);
        const bool offset = words[0] | words[1] | words[2] | words[3];
        const bool length = words[4] | words[5] | words[6] | words[7];
        if (offset && length)
            return FILETYPE_EPS;
    }
    if (b[0] == 0x0A && b[2] == 0x01)
        return FILETYPE_PCX;
    if (b[0] == 0x50 && (b[1] == 0x32 || b[1] == 0x35))
        return FILETYPE_PGM;
    if (b[0] == 0x00 && (b[1] & 0x9F) == 0)
        return FILETYPE_WBMP;
    if (pixread::SourceSize(source) > 540) {
        BYTE p[4];
        ReadAt(source, 522, p, 4);
        if (Starts(p, "\x00\x11\x02\xFF", 4) || Starts(p, "\x00\x11\x01", 3) || Starts(p, "\x11\x01\x01\x00", 4))
            return FILETYPE_PICT;
    }
    return FILETYPE_UNKNOWN;
}

} // namespace

int CDecoderBase2::GetFileType(DecodeSource *source)
{
    if (!source)
        return FILETYPE_UNKNOWN;
    int type = FILETYPE_UNKNOWN;
    // A caller's own source may raise from any of its calls: such a source
    // has no type, and detection itself never raises.
    DECODE_TRY {
        if (pixread::SourceSize(source) > 0) {
            const int position = pixread::SourcePosition(source);
            DECODE_TRY {
                type = Detect(source);
            } DECODE_CATCH(e) {
                type = FILETYPE_UNKNOWN;
            } DECODE_END_TRY
            pixread::SeekSource(source, position, 0);
        }
    } DECODE_CATCH(e) {
        type = FILETYPE_UNKNOWN;
    } DECODE_END_TRY
    return type;
}
