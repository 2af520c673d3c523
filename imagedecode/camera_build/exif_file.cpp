// The camera program's EXIF search reads the file through CDiskFile, whose
// failures (46014) end the search like any other.
#include "imagedecode/exif_reader.h"

#include "foundation/disk_file.h"
#include "foundation/yx_exception.h"
#include "imagedecode/decode_error.h"

namespace {

class DiskInput : public pixread::ExifInput {
public:
    explicit DiskInput(CDiskFile &file) : file_(file) {}
    int ReadAt(std::int64_t offset, void *buffer, int count) override
    {
        if (offset < 0 || offset > 0x7FFFFFFF || count <= 0)
            return 0;
        file_.Seek(static_cast<LONG>(offset), 0);
        int total = 0;
        while (total < count) {
            const UINT got = file_.Read(static_cast<BYTE *>(buffer) + total, static_cast<UINT>(count - total));
            if (got == 0)
                break;
            total += static_cast<int>(got);
        }
        return total;
    }

private:
    CDiskFile &file_;
};

} // namespace

BOOL CExifReader::FindThumbnail(const WCHAR *path, int *offset, int *length)
{
    *offset = 0;
    *length = 0;
    BOOL found = FALSE;
    if (!path || !path[0])
        return FALSE;
    DECODE_TRY {
        CDiskFile file;
        CYxException openError(0);
        // Shared for reading: the decode that asks holds the same file mapped,
        // and an exclusive open would never succeed beside it.
        if (file.Open(path, FILEOPEN_READ | FILEOPEN_SHARE_DENY_WRITE, &openError)) {
            DiskInput input(file);
            found = FindThumbnailIn(&input, offset, length);
        }
    } DECODE_CATCH(e) {
        found = FALSE;
    } DECODE_END_TRY
    return found;
}
