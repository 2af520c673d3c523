// The camera program's build of the byte-reader layer, over CDataSource (see
// imagedecode/byte_reader.h): pointers into the data, and 46023 for a read
// or seek beyond its end.
#pragma once

#include <cstdint>

#include "handset/types.h"
#include "imagedecode/camera_build/decode_source.h"

namespace pixread {

// TakeBytes points into the data: no scratch buffer is needed.
constexpr bool kTakeCopies = false;

// The next n bytes, in place; 46023 when fewer remain. *got is n.
inline const BYTE *TakeBytes(DecodeSource *source, void *, int n, int *got)
{
    if (n <= 0) {
        *got = 0;
        return source->GetCurrent();
    }
    *got = n;
    return source->ReadPtrN(static_cast<DWORD>(n));
}

// Up to n bytes, in place, fewer at the end; never raises.
inline const BYTE *TakeAvailable(DecodeSource *source, void *, int n, int *got)
{
    DWORD length = n > 0 ? static_cast<DWORD>(n) : 0;
    const BYTE *bytes = source->GetBuffer(length);
    if (length != 0)
        source->Skip(length);
    *got = static_cast<int>(length);
    return bytes;
}

// Mapped files reach 4 GiB: positions and sizes in 64 bits.
inline std::int64_t SourcePosition(DecodeSource *source) { return source->GetPosition(); }
inline std::int64_t SourceSize(DecodeSource *source) { return source->GetSize(); }
inline const WCHAR *SourcePath(DecodeSource *source) { return source->GetName().GetString(); }
// 46023 for a place beyond the end; 0 otherwise.
inline int SeekSource(DecodeSource *source, int offset, int origin)
{
    source->Seek(offset, origin);
    return 0;
}

// Moves to position, reckoned in 64 bits; 46023 for a place outside the
// data.
inline BOOL SeekTo(DecodeSource *source, long long position)
{
    if (position < 0 || position > static_cast<long long>(source->GetSize()))
        RaiseEndOfData();
    // A LONG reaches 2 GiB from the start; further places are reached from the end.
    const long long size = source->GetSize();
    if (position <= 0x7FFFFFFF)
        source->Seek(static_cast<LONG>(position), 0);
    else
        source->Seek(static_cast<LONG>(position - size), 2);
    return TRUE;
}

// Moves on n bytes when that many remain; otherwise goes to the end and
// gives FALSE.
inline BOOL SkipBytes(DecodeSource *source, int n)
{
    DWORD length = n > 0 ? static_cast<DWORD>(n) : 0;
    source->GetBuffer(length);
    if (n < 0 || length < static_cast<DWORD>(n)) {
        source->SeekToEnd();
        return FALSE;
    }
    if (length != 0)
        source->Skip(length);
    return TRUE;
}

} // namespace pixread
