// Where window and screen DCs come from: the window system's registrations,
// and the test hooks' surfaces in front of them.
#pragma once

#include <memory>

#include "gdi_surface.h"

namespace handset::gdi {

// The screen's target (a test screen first), or null.
std::shared_ptr<DcTarget> ScreenTarget();
// A window's target (a test window first), or null.
std::shared_ptr<DcTarget> WindowTarget(HWND window);
// What the screen shows now; false without a screen. Takes the screen lock.
bool ScreenView(TargetView &view);

} // namespace handset::gdi
