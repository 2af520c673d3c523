/*
 * Draws a test scene by computing each pixel from its position on the sensor, so a crop shows the
 * same scene as the full mode. Begin paints the crop once without the moving shape and notes which
 * rows the shape can touch; Render copies that picture and redraws just those rows for frame k.
 * Begin must therefore run before Render.
 */
#include "platform/camera/synthetic_source.h"

#include <algorithm>
#include <cstring>

#include "platform/camera/frame_packing.h"

namespace handset::camera {
namespace {

struct Yuv {
    int y, u, v;
};

// Full-range colour bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr Yuv kBars[8] = {{255, 128, 128}, {226, 1, 149}, {179, 171, 1}, {150, 44, 21},
                          {105, 212, 235}, {76, 85, 255}, {29, 255, 107}, {0, 128, 128}};
constexpr Yuv kShape = {210, 16, 146};
constexpr Yuv kCross = {255, 128, 128};
constexpr Yuv kField = {96, 128, 128};
constexpr int kLightLift = 24;

// The scene in hundredths of the sensor: bars above 45, the field with the
// cross-hair and the moving shape down to 80, a left-to-right luma ramp below.
constexpr DWORD kBarsEnd = 45;
constexpr DWORD kFieldEnd = 80;
constexpr DWORD kShapeTop = 55;
constexpr DWORD kShapeBottom = 72;
constexpr DWORD kShapeWidth = 12;

Yuv ScenePixel(DWORD x, DWORD y, DWORD w, DWORD h, bool withShape, std::uint64_t k, bool light)
{
    Yuv p;
    const DWORD rowPct = static_cast<DWORD>(std::uint64_t(y) * 100 / h);
    if (rowPct < kBarsEnd) {
        // x is below w, so the index stays within 0 to 7; at width 320 each bar is 40 pixels wide.
        p = kBars[std::uint64_t(x) * 8 / w];
    } else if (rowPct < kFieldEnd) {
        p = kField;
        const DWORD colPct = static_cast<DWORD>(std::uint64_t(x) * 100 / w);
        // The shape moves one hundredth of the width per frame and wraps: at k = 95 it covers
        // columns 95 to 99 and 0 to 6.
        if (withShape && rowPct >= kShapeTop && rowPct < kShapeBottom &&
            (colPct + 100 - static_cast<DWORD>(k % 100)) % 100 < kShapeWidth)
            p = kShape;
        const DWORD cx = w / 2, cy = h / 2;
        const DWORD tx = std::max<DWORD>(1, w / 160), ty = std::max<DWORD>(1, h / 120);
        // The offsets are added on the left instead of subtracted on the right, because a DWORD
        // difference would wrap below zero. At width 640 the upright covers x 316 to 323.
        const bool vertical = x + tx >= cx && x < cx + tx && y + h / 20 > cy && y < cy + h / 20;
        const bool horizontal = y + ty >= cy && y < cy + ty && x + w / 20 > cx && x < cx + w / 20;
        if (vertical || horizontal) p = kCross;
    } else {
        // Dividing by w - 1 makes the last column reach exactly 255; w must be more than 1.
        p = {static_cast<int>(std::uint64_t(x) * 255 / (w - 1)), 128, 128};
    }
    if (light) p.y = std::min(255, p.y + kLightLift);
    return p;
}

} // namespace

bool SyntheticSource::Begin(const StreamGeometry &geometry, std::string *)
{
    // Stored first, because DrawRow reads it.
    geometry_ = geometry;
    scene_.assign(geometry.FrameBytes(), 0);
    for (DWORD row = 0; row < geometry.height; ++row)
        DrawRow(row, 0, false, scene_.data() + static_cast<size_t>(row) * geometry.width * 2);
    // Rows the shape can reach, found once so each frame redraws only those.
    shapeTop_ = geometry.height;
    // These starting values form an empty range, so a crop that misses the band redraws nothing.
    shapeBottom_ = 0;
    for (DWORD row = 0; row < geometry.height; ++row) {
        // Must match the row calculation in ScenePixel, or Render would leave out rows of the
        // shape.
        DWORD pct = static_cast<DWORD>(std::uint64_t(geometry.top + row) * 100 / geometry.modeHeight);
        if (pct >= kShapeTop && pct < kShapeBottom) {
            shapeTop_ = std::min(shapeTop_, row);
            shapeBottom_ = row + 1;
        }
    }
    return true;
}

void SyntheticSource::DrawRow(DWORD row, std::uint64_t k, bool withShape, BYTE *out) const
{
    const StreamGeometry &g = geometry_;
    const DWORD y = g.top + row;
    for (DWORD i = 0; i < g.width; i += 2, out += 4) {
        Yuv a = ScenePixel(g.left + i, y, g.modeWidth, g.modeHeight, withShape, k, g.light);
        Yuv b = ScenePixel(g.left + i + 1, y, g.modeWidth, g.modeHeight, withShape, k, g.light);
        // Pairs are formed from crop pixels, even at an odd left edge, and take the rounded mean
        // of both chromas.
        PackPair(out, a.y, (a.u + b.u + 1) / 2, b.y, (a.v + b.v + 1) / 2);
    }
}

bool SyntheticSource::Render(std::uint64_t k, std::uint64_t, BYTE *frame)
{
    std::memcpy(frame, scene_.data(), scene_.size());
    const size_t rowBytes = static_cast<size_t>(geometry_.width) * 2;
    for (DWORD row = shapeTop_; row < shapeBottom_; ++row) DrawRow(row, k, true, frame + row * rowBytes);
    return true;
}

} // namespace handset::camera
