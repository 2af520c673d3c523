// What the properties do to the picture: one lookup per byte of the frame,
// the same for every source.
#pragma once

#include <array>

#include "handset/types.h"
#include "platform/camera/camera_properties.h"

namespace handset::camera {

class PropertyPass {
public:
    explicit PropertyPass(const CameraProperties &properties);
    // Applies the tables to a frame in the camera's order (V, Y1, U, Y0).
    void Apply(BYTE *frame, size_t bytes) const;

private:
    std::array<BYTE, 256> luma_{};
    std::array<BYTE, 256> blue_{};  // U
    std::array<BYTE, 256> red_{};   // V
};

} // namespace handset::camera
