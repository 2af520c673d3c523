// The tool's own byte source: a host file read with C stdio. Its path is
// empty, as for any source of a caller's own: the library sees only bytes.
#pragma once

#include <cstdio>
#include <string>

#include "imagedecode/data_source2.h"

namespace pixread_tool {

class HostFileSource : public CDataSource2 {
public:
    HostFileSource() = default;
    ~HostFileSource() override;
    // FALSE when the file does not open or holds 2 GiB or more.
    bool Open(const std::string &path);

    int Read(void *buffer, int count) override;
    int Tell() override;
    int Seek(int offset, int origin) override;
    const WCHAR *GetPath() override { return u""; }

private:
    FILE *file_ = nullptr;
};

} // namespace pixread_tool
