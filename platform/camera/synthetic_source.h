// The default source: a moving test pattern drawn in sensor coordinates, a
// pure function of mode, crop, light and frame number.
#pragma once

#include <vector>

#include "platform/camera/frame_source.h"

namespace handset::camera {

class SyntheticSource final : public FrameSource {
public:
    const char *Name() const override { return "synthetic"; }
    bool Begin(const StreamGeometry &geometry, std::string *reason) override;
    bool Render(std::uint64_t k, std::uint64_t timeMs, BYTE *frame) override;
    bool BurnsCounter() const override { return true; }

private:
    void DrawRow(DWORD row, std::uint64_t k, bool withShape, BYTE *out) const;

    StreamGeometry geometry_;
    std::vector<BYTE> scene_;  // the static picture of the crop, drawn at BEGIN
    DWORD shapeTop_ = 0;       // crop rows the moving shape may touch
    DWORD shapeBottom_ = 0;
};

} // namespace handset::camera
