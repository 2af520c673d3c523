/*
 * Serves a table of five function pointers from C stdio. SetupFileSourcePointers fills the table,
 * and Open turns a handset path into a host FILE pointer that the caller carries as an opaque
 * handle. Seek, Read and Tell cast that handle back and share the stream's one position. Close
 * ends the stream, so the handle must not be used after it, even when Close reports -1.
 */
#include "platform/outside/qelfsrc/qelfsrc.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "handset/device.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/text.h"

namespace {

FILE *AsFile(void *handle) { return static_cast<FILE *>(handle); }

// Honours mode "rb" (read, binary) only: the decoders never write.
void *Open(const WCHAR *path, const WCHAR *mode)
{
    if (!path || !mode)
        return nullptr;
    if (lstrcmpW(mode, u"rb") != 0)
        HANDSET_UNSUPPORTED("QelFSrc open", "a mode other than \"rb\"", ERROR_INVALID_PARAMETER, nullptr);
    handset::device::ResolvedPath resolved;
    DWORD error = handset::device::ResolvePath(path, &resolved);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return nullptr;
    }
    // A folder is refused before fopen, which on some hosts opens one for reading without
    // complaint.
    if (!resolved.exists || resolved.directory) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    FILE *file = std::fopen(resolved.host.c_str(), "rb");
    if (!file) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Positions and the size are 32-bit; a larger file would report them wrong.
    struct stat status {};
    // Asking the open stream, not the path, checks the very file that will be read. A size of
    // exactly 0x7FFFFFFF still passes.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > std::numeric_limits<LONG>::max()) {
        std::fclose(file);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return file;
}

int Seek(void *handle, LONG offset, int origin)
{
    if (!handle || origin < SEEK_SET || origin > SEEK_END)
        return -1;
    static_assert(SEEK_SET == 0 && SEEK_CUR == 1 && SEEK_END == 2);
    return std::fseek(AsFile(handle), offset, origin) == 0 ? 0 : -1;
}

std::size_t Read(void *buffer, std::size_t size, std::size_t count, void *handle)
{
    // A zero size or count gives 0 items, the same answer as the end of the file.
    if (!handle || !buffer || size == 0 || count == 0)
        return 0;
    return std::fread(buffer, size, count, AsFile(handle));
}

int Close(void *handle)
{
    if (!handle)
        return -1;
    return std::fclose(AsFile(handle)) == 0 ? 0 : -1;
}

LONG Tell(void *handle)
{
    if (!handle)
        return -1;
    // The host's long may be 64 bits wide, so the range is checked before the result is narrowed.
    long position = std::ftell(AsFile(handle));
    // A seek may go past the end of a file; past the 32-bit range it is lost.
    if (position < 0 || position > std::numeric_limits<LONG>::max())
        return -1;
    return static_cast<LONG>(position);
}

} // namespace

void SetupFileSourcePointers(FILESOURCEPOINTERS *out)
{
    if (!out)
        return;
    out->open = &Open;
    out->seek = &Seek;
    out->read = &Read;
    out->close = &Close;
    out->tell = &Tell;
}
