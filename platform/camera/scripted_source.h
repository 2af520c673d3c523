// Tests' source: frames queued by a test, each delivered unchanged.
#pragma once

#include <deque>
#include <vector>

#include "platform/camera/frame_source.h"

namespace handset::camera {

class ScriptedSource final : public FrameSource {
public:
    // The queue belongs to the driver, which guards it.
    explicit ScriptedSource(std::deque<std::vector<BYTE>> *queue) : queue_(queue) {}
    const char *Name() const override { return "scripted"; }
    bool Begin(const StreamGeometry &geometry, std::string *) override
    {
        bytes_ = geometry.FrameBytes();
        return true;
    }
    bool Render(std::uint64_t, std::uint64_t, BYTE *frame) override;
    bool Raw() const override { return true; }

private:
    std::deque<std::vector<BYTE>> *queue_;
    size_t bytes_ = 0;
};

} // namespace handset::camera
