#include "platform/camera/scripted_source.h"

#include <algorithm>
#include <cstring>

namespace handset::camera {

// A frame of another size fills what it covers; the rest is black.
bool ScriptedSource::Render(std::uint64_t, std::uint64_t, BYTE *frame)
{
    if (queue_->empty()) return false;
    const std::vector<BYTE> &next = queue_->front();
    size_t n = std::min(next.size(), bytes_);
    std::memcpy(frame, next.data(), n);
    for (size_t i = n; i + 3 < bytes_; i += 4) {
        frame[i] = 128;
        frame[i + 1] = 0;
        frame[i + 2] = 128;
        frame[i + 3] = 0;
    }
    queue_->pop_front();
    return true;
}

} // namespace handset::camera
