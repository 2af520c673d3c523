// The frame counter burned into the top-left 64 x 16 pixels of synthetic
// frames: a strip of 32 bits for machines above the decimal digits for people.
#pragma once

#include "handset/types.h"

namespace handset::camera {

constexpr DWORD kCounterWidth = 64;
constexpr DWORD kCounterHeight = 16;

// Frames smaller than 64 x 16 are left alone. Code 8 order, rows of width
// pixels without padding.
void BurnCounter(BYTE *frame, DWORD width, DWORD height, DWORD counter);
bool DecodeCounter(const BYTE *frame, DWORD width, DWORD height, DWORD *counter);

} // namespace handset::camera
