#pragma once

#include "handset/types.h"

// Adds delta to each 8-bit channel of colour, each clamped to 0..255.
COLORREF ShiftColor(COLORREF colour, int delta);
