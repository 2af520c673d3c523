// Failures a test asked for (handset/test/gdi.h).
#pragma once

#include "handset/test/gdi.h"

namespace handset::gdi {

// True when this call is to fail; uses one pending failure.
bool ConsumeFailure(test::GdiCall call);

// True while a test refuses the escape.
bool EscapeRefused(int escape);

} // namespace handset::gdi
