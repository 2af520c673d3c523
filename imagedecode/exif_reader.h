// CExifReader: finds the JPEG thumbnail that cameras store in a JPEG file's
// EXIF segment, for the fitted preview: its offset and length from IFD1's
// tags, or else a pair of IFD1's 32-bit values that frames FF D8 ... FF D9.
// It never raises: any problem means there is no thumbnail.
#pragma once

#include <cstdint>

#include "handset/types.h"

namespace pixread {

// What the search reads through: the file, or bytes in memory.
class ExifInput {
public:
    // Up to count bytes at offset into buffer: the number read, fewer (or
    // 0) past the end. May raise; the search catches it.
    virtual int ReadAt(std::int64_t offset, void *buffer, int count) = 0;

protected:
    ~ExifInput() = default;
};

} // namespace pixread

class CExifReader {
public:
    CExifReader() noexcept;
    ~CExifReader();

    // TRUE with the thumbnail's file offset (its SOI) and length; FALSE with
    // both 0 when the file has none or cannot be read. The build opens the
    // file its own way (Pixread through its file source, the camera program
    // through CDiskFile).
    BOOL FindThumbnail(const WCHAR *path, int *offset, int *length);
    // The same search over any input.
    BOOL FindThumbnailIn(pixread::ExifInput *input, int *offset, int *length);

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

private:
    BOOL Search(pixread::ExifInput *input, int *offset, int *length);
    // TRUE when size bytes at off lie in the TIFF structure.
    bool Fits(std::uint64_t off, std::uint64_t size) const noexcept;
    DWORD Word(std::uint64_t off) const noexcept;    // 16 bits, the structure's byte order
    DWORD Long(std::uint64_t off) const noexcept;    // 32 bits
};
