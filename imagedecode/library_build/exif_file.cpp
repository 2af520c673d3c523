// Pixread's EXIF search reads the file through its own file source.
#include "imagedecode/exif_reader.h"

#include <climits>

#include "imagedecode/decode_error.h"
#include "imagedecode/file_data_source2.h"

namespace {

class FileInput : public pixread::ExifInput {
public:
    explicit FileInput(CFileDataSource2 &source) : source_(source) {}
    int ReadAt(std::int64_t offset, void *buffer, int count) override
    {
        if (offset < 0 || offset > INT_MAX || source_.Seek(static_cast<int>(offset), 0) != 0)
            return 0;
        const int got = source_.Read(buffer, count);
        return got < 0 ? 0 : got;
    }

private:
    CFileDataSource2 &source_;
};

} // namespace

BOOL CExifReader::FindThumbnail(const WCHAR *path, int *offset, int *length)
{
    *offset = 0;
    *length = 0;
    BOOL found = FALSE;
    DECODE_TRY {
        CFileDataSource2 source;
        source.Open(path);
        FileInput input(source);
        found = FindThumbnailIn(&input, offset, length);
    } DECODE_CATCH(e) {
        found = FALSE;   // no file, no thumbnail
    } DECODE_END_TRY
    return found;
}
