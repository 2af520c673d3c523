// The camera program's file-type detection: one window of up to 1024 bytes
// from the start, read in place, and the PICT opcodes tested before JPEG.
#include <cstring>

#include "imagedecode/byte_reader.h"
#include "imagedecode/decoder_base.h"

namespace {

constexpr DWORD kWindow = 1024;

bool Starts(const BYTE *b, const char *magic, int n) { return std::memcmp(b, magic, static_cast<std::size_t>(n)) == 0; }

int Detect(const BYTE *w, DWORD length)
{
    if (Starts(w, "BM", 2))
        return FILETYPE_BMP;
    if (Starts(w, "GIF8", 4))
        return FILETYPE_GIF;
    if (Starts(w, "\x49\x49\x2A\x00", 4) || Starts(w, "\x4D\x4D\x00\x2A", 4))
        return FILETYPE_TIFF;
    if (length > 540) {
        const BYTE *p = w + 522;
        if (Starts(p, "\x00\x11\x02\xFF", 4) || Starts(p, "\x00\x11\x01", 3) || Starts(p, "\x11\x01\x01\x00", 4))
            return FILETYPE_PICT;
    }
    if (Starts(w, "\xFF\xD8\xFF", 3))
        return FILETYPE_JPEG;
    if (Starts(w, "\x89PNG", 4))
        return FILETYPE_PNG;
    if (Starts(w, "\xC5\xD0\xD3\xC6", 4) || Starts(w, "\xC6\xD3\xD0\xC5", 4)) {
        // A DOS EPS header counts only with its preview words.
        const bool offset = w[20] | w[21] | w[22] | w[23];
        const bool length = w[24] | w[25] | w[26] | w[27];
        if (offset && length)
            return FILETYPE_EPS;
    }
    if (w[0] == 0x0A && w[2] == 0x01)
        return FILETYPE_PCX;
    if (w[0] == 0x50 && (w[1] == 0x32 || w[1] == 0x35))
        return FILETYPE_PGM;
    if (w[0] == 0x00 && (w[1] & 0x9F) == 0)
        return FILETYPE_WBMP;
    return FILETYPE_UNKNOWN;
}

} // namespace

int CDecoderBase2::GetFileType(DecodeSource *source)
{
    if (!source || source->GetSize() == 0)
        return FILETYPE_UNKNOWN;
    const DWORD position = source->GetPosition();
    source->SeekToBegin();
    DWORD length = kWindow;
    const BYTE *data = source->GetBuffer(length);
    // Bytes past a short source's end count as 0.
    BYTE window[kWindow] = {};
    std::memcpy(window, data, length);
    const int type = Detect(window, length);
    source->Seek(static_cast<LONG>(position), 0);
    return type;
}
