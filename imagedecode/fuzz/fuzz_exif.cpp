// libFuzzer target: the EXIF thumbnail search over bytes in memory, and a
// check of what it claims: a thumbnail it reports starts with FF D8 inside
// the bytes.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imagedecode/exif_reader.h"
#include "imagedecode/fuzz/fuzz_entry.h"

namespace {

class BytesInput : public pixread::ExifInput {
public:
    BytesInput(const std::uint8_t *bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    int ReadAt(std::int64_t offset, void *buffer, int count) override
    {
        if (offset < 0 || static_cast<std::uint64_t>(offset) >= size_ || count <= 0)
            return 0;
        const std::size_t n = std::min(static_cast<std::size_t>(count), size_ - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_ + offset, n);
        return static_cast<int>(n);
    }

private:
    const std::uint8_t *bytes_;
    std::size_t size_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    BytesInput input(bytes, size);
    CExifReader reader;
    int offset = 0;
    int length = 0;
    if (reader.FindThumbnailIn(&input, &offset, &length)) {
        if (offset < 0 || static_cast<std::size_t>(offset) + 2 > size || bytes[offset] != 0xFF || bytes[offset + 1] != 0xD8)
            std::abort();
    } else if (offset != 0 || length != 0) {
        std::abort();
    }
    return 0;
}
