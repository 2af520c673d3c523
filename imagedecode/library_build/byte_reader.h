// Pixread's build of the byte-reader layer, over CDataSource2 (see
// imagedecode/byte_reader.h).
#pragma once

#include "handset/types.h"
#include "imagedecode/library_build/decode_source.h"

namespace pixread {

// TakeBytes copies into the caller's scratch buffer: decoders give it one.
constexpr bool kTakeCopies = true;

// Up to n bytes from the position, copied into scratch (room for n); *got is
// the number copied. The bytes are at the result.
inline const BYTE *TakeBytes(DecodeSource *source, void *scratch, int n, int *got)
{
    int count = n > 0 ? source->Read(scratch, n) : 0;
    *got = count < 0 ? 0 : count;
    return static_cast<const BYTE *>(scratch);
}

// The same where the camera program's build must not raise either: a look
// ahead, or a scan that stops at the end of the data.
inline const BYTE *TakeAvailable(DecodeSource *source, void *scratch, int n, int *got)
{
    return TakeBytes(source, scratch, n, got);
}

inline int SourcePosition(DecodeSource *source) { return source->Tell(); }
inline int SourceSize(DecodeSource *source) { return source->GetSize(); }
inline const WCHAR *SourcePath(DecodeSource *source) { return source->GetPath(); }
inline int SeekSource(DecodeSource *source, int offset, int origin) { return source->Seek(offset, origin); }

// Moves to position, reckoned in 64 bits; FALSE (and nothing moves) for a
// place outside the data: the reads there would be short.
inline BOOL SeekTo(DecodeSource *source, long long position)
{
    if (position < 0 || position > source->GetSize())
        return FALSE;
    return source->Seek(static_cast<int>(position), 0) == 0;
}

// Moves on n bytes when that many remain; otherwise goes to the end and
// gives FALSE.
inline BOOL SkipBytes(DecodeSource *source, int n)
{
    const long long position = source->Tell();
    const long long size = source->GetSize();
    if (position < 0 || position + n > size) {
        source->Seek(0, 2);
        return FALSE;
    }
    source->Seek(n, 1);
    return TRUE;
}

} // namespace pixread
