// Turning packed YUYV pictures (Y0, U, Y1, V) into the camera's frames
// (V, Y1, U, Y0: each 32-bit pair byte-reversed), window by window.
#pragma once

#include <cstddef>

#include "handset/types.h"

namespace handset::camera {

// Copies the width x height window at (x, y) of a YUYV picture into dst in the
// camera's order. x may be odd: a pair that straddles two source pairs takes
// the mean of their chroma. width is even; the window lies inside the picture.
void PackYuyvWindow(const BYTE *src, size_t srcStride, DWORD x, DWORD y, DWORD width, DWORD height, BYTE *dst);

// One pair in the camera's order from two pixels.
inline void PackPair(BYTE *dst, int y0, int u, int y1, int v)
{
    dst[0] = static_cast<BYTE>(v);
    dst[1] = static_cast<BYTE>(y1);
    dst[2] = static_cast<BYTE>(u);
    dst[3] = static_cast<BYTE>(y0);
}

} // namespace handset::camera

namespace handset::camera {

// Limited-range YUV (luma 16-235, chroma 16-240) stretched to full range.
void ExpandLimitedRange(BYTE *frame, size_t bytes);

} // namespace handset::camera
