/*
 * Serves a regular host file to the decoder as a byte source with int positions. Open has to
 * succeed first: until then Read gives 0 and Tell and Seek give -1. The open file is closed by the
 * destructor.
 */
#include "tools/pixread/host_file_source.h"

#include <sys/stat.h>

#include <limits>

namespace pixread_tool {

HostFileSource::~HostFileSource()
{
    if (file_)
        std::fclose(file_);
}

bool HostFileSource::Open(const std::string &path)
{
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return false;
    // The open file is examined, not its path, because fopen can also succeed on a directory. The
    // size limit keeps the size within an int.
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > std::numeric_limits<int>::max()) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    m_size = static_cast<int>(status.st_size);
    return true;
}

int HostFileSource::Read(void *buffer, int count)
{
    if (!file_ || count <= 0)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

int HostFileSource::Tell()
{
    if (!file_)
        return -1;
    const long position = std::ftell(file_);
    return position > std::numeric_limits<int>::max() ? -1 : static_cast<int>(position);
}

int HostFileSource::Seek(int offset, int origin)
{
    if (!file_ || origin < 0 || origin > 2)
        return -1;
    // The origins 0, 1 and 2 go to fseek unchanged, as start, current position and end.
    return std::fseek(file_, offset, origin) == 0 ? 0 : -1;
}

} // namespace pixread_tool
