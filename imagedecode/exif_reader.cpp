#include "imagedecode/exif_reader.h"

#include "foundation/allocation.h"

CExifReader::CExifReader() noexcept
    : m_tiff(nullptr), m_tiffLength(0), m_byteOrder(0), m_tiffPosition(0), m_ifd0Offset(0), m_reserved1(0),
      m_reserved2(0), m_ifd1Offset(0), m_reserved3(0)
{
}

CExifReader::~CExifReader() { ModuleFree(m_tiff); }

// The search through the EXIF structure comes with the thumbnail reader;
// until then no file has a thumbnail and previews decode the picture itself.
BOOL CExifReader::FindThumbnail(const WCHAR *, int *offset, int *length)
{
    *offset = 0;
    *length = 0;
    return FALSE;
}
