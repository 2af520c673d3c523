// Solid fills inside a canvas's clip, shared by the fill, shape and text calls.
#pragma once

#include "device_context.h"

namespace handset::gdi {

// rect in surface coordinates.
void FillArea(Canvas &canvas, const RECT &rect, COLORREF colour);

} // namespace handset::gdi
