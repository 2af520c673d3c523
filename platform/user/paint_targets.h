// What window, screen and desktop DCs draw into: the program's frame buffer
// through the rectangles the window system allows at the time of each
// drawing call.
#pragma once

#include <memory>

#include "gdi_surface.h"
#include "wm_state.h"

namespace handset::user {

gdi::Surface FrameBufferSurface();

// A window's client area less what covers it; a paint DC also limits it to
// the update region it took (client coordinates).
class WindowTarget final : public gdi::DcTarget {
public:
    explicit WindowTarget(const std::shared_ptr<Window> &window) : window_(window) {}
    WindowTarget(const std::shared_ptr<Window> &window, const Region &limit)
        : window_(window), limit_(limit), limited_(true) {}
    bool View(gdi::TargetView &view) override;

private:
    std::weak_ptr<Window> window_;
    Region limit_;
    bool limited_ = false;
};

// GetDC(NULL): the whole screen, over every window.
class ScreenTarget final : public gdi::DcTarget {
public:
    bool View(gdi::TargetView &view) override;
};

// The layer's own painting: only where no window of the program lies, within
// limit (screen coordinates).
class DesktopTarget final : public gdi::DcTarget {
public:
    explicit DesktopTarget(const Region &limit) : limit_(limit) {}
    bool View(gdi::TargetView &view) override;

private:
    Region limit_;
};

std::shared_ptr<gdi::DcTarget> WindowTargetFor(HWND window);

} // namespace handset::user
