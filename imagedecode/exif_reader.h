// CExifReader: finds the JPEG thumbnail that cameras store in a JPEG file's
// EXIF segment, for the fitted preview. It never raises: any problem means
// there is no thumbnail.
#pragma once

#include "handset/types.h"

class CExifReader {
public:
    CExifReader() noexcept;
    ~CExifReader();

    // TRUE with the thumbnail's file offset (its SOI) and length; FALSE with
    // both 0 when the file has none.
    BOOL FindThumbnail(const WCHAR *path, int *offset, int *length);

    CExifReader(const CExifReader &) = delete;
    CExifReader &operator=(const CExifReader &) = delete;

    BYTE *m_tiff;           // copy of the segment's TIFF structure, owned during a search
    WORD m_tiffLength;
    WORD m_byteOrder;       // "II" or "MM"
    int m_tiffPosition;     // file offset of the TIFF header
    DWORD m_ifd0Offset;
    DWORD m_reserved1;
    DWORD m_reserved2;
    DWORD m_ifd1Offset;
    DWORD m_reserved3;
};
