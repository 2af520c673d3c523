// A caller's source over bytes held elsewhere, for the relay library and the
// benchmarks that hand Pixread a block of memory.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "imagedecode/data_source2.h"

namespace pixread_test {

class BytesSource : public CDataSource2 {
public:
    BytesSource(const BYTE *bytes, std::size_t size) : bytes_(bytes)
    {
        m_size = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    }
    int Read(void *buffer, int count) override
    {
        const int n = std::max(0, std::min(count, m_size - position_));
        std::memcpy(buffer, bytes_ + position_, static_cast<std::size_t>(n));
        position_ += n;
        return n;
    }
    int Tell() override { return position_; }
    int Seek(int offset, int origin) override
    {
        const long long base = origin == 0 ? 0 : origin == 1 ? position_ : origin == 2 ? m_size : -1;
        if (base < 0 || base + offset < 0 || base + offset > INT_MAX)
            return -1;
        position_ = static_cast<int>(base + offset);
        return 0;
    }
    const WCHAR *GetPath() override { return u""; }

private:
    const BYTE *bytes_;
    int position_ = 0;
};

} // namespace pixread_test
