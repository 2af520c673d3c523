// Where the driver's frames come from: one source is chosen at each INIT and
// makes a frame when GETFRAME asks for one (the driver has no thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "handset/types.h"

namespace handset::camera {

// A stream as BEGIN accepted it: the sensor mode and the crop window in it.
struct StreamGeometry {
    DWORD modeWidth = 0;
    DWORD modeHeight = 0;
    DWORD left = 0;    // crop origin in sensor pixels (may be odd)
    DWORD top = 0;
    DWORD width = 0;   // crop size (width even)
    DWORD height = 0;
    bool light = false;
    size_t FrameBytes() const { return static_cast<size_t>(width) * height * 2; }
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual const char *Name() const = 0;
    // FALSE with a reason for the debug log when the stream cannot start.
    virtual bool Begin(const StreamGeometry &geometry, std::string *reason) = 0;
    virtual void End() {}
    // Writes frame k (1, 2, ...), due timeMs after BEGIN, into frame: crop
    // width x height pixels in the camera's order. FALSE: nothing to show yet.
    virtual bool Render(std::uint64_t k, std::uint64_t timeMs, BYTE *frame) = 0;
    // Frames that go out exactly as made: no property pass.
    virtual bool Raw() const { return false; }
    virtual bool BurnsCounter() const { return false; }
};

} // namespace handset::camera
