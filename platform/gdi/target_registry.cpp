#include "target_registry.h"

#include <map>
#include <mutex>
#include <optional>

#include "handset/test/gdi.h"

namespace handset::gdi {
namespace {

// Everything here is guarded by the screen lock, as the window system's
// changes to what a view returns are.
struct Registry {
    WindowTargetSource windowSource;
    std::shared_ptr<DcTarget> screen;
    std::optional<test::TestTarget> testScreen;
    std::map<HWND, test::TestTarget> testWindows;
};

Registry &TheRegistry()
{
    static auto *registry = new Registry;   // never destroyed, like the handle table
    return *registry;
}

bool FillTestView(const test::TestTarget &t, TargetView &view)
{
    view.surface.top = reinterpret_cast<BYTE *>(t.pixels);
    view.surface.width = t.width;
    view.surface.height = t.height;
    view.surface.pitch = t.stride;
    view.surface.format = PixelFormat::Rgb565;
    view.origin = t.origin;
    view.visible = t.visible;
    if (view.visible.empty()) view.visible.push_back(RECT{0, 0, t.width, t.height});
    view.frameBuffer = true;
    return t.pixels != nullptr;
}

// A test window or the test screen, looked up at every call so that a DC
// follows what the test changes.
class TestTargetView : public DcTarget {
public:
    TestTargetView(HWND window, bool screen) : window_(window), screen_(screen) {}
    bool View(TargetView &view) override
    {
        Registry &r = TheRegistry();
        if (screen_) return r.testScreen && FillTestView(*r.testScreen, view);
        auto it = r.testWindows.find(window_);
        return it != r.testWindows.end() && FillTestView(it->second, view);
    }

private:
    HWND window_;
    bool screen_;
};

} // namespace

std::recursive_mutex &ScreenMutex()
{
    static auto *mutex = new std::recursive_mutex;
    return *mutex;
}

void SetWindowTargetSource(WindowTargetSource source)
{
    std::lock_guard lock(ScreenMutex());
    TheRegistry().windowSource = std::move(source);
}

void SetScreenTarget(std::shared_ptr<DcTarget> screen)
{
    std::lock_guard lock(ScreenMutex());
    TheRegistry().screen = std::move(screen);
}

std::shared_ptr<DcTarget> ScreenTarget()
{
    std::lock_guard lock(ScreenMutex());
    Registry &r = TheRegistry();
    if (r.testScreen) return std::make_shared<TestTargetView>(nullptr, true);
    return r.screen;
}

std::shared_ptr<DcTarget> WindowTarget(HWND window)
{
    WindowTargetSource source;
    {
        std::lock_guard lock(ScreenMutex());
        Registry &r = TheRegistry();
        if (r.testWindows.count(window)) return std::make_shared<TestTargetView>(window, false);
        source = r.windowSource;
    }
    // Asked outside the lock: the window system may take its own locks.
    return source ? source(window) : nullptr;
}

bool ScreenView(TargetView &view)
{
    std::shared_ptr<DcTarget> screen = ScreenTarget();
    if (!screen) return false;
    std::lock_guard lock(ScreenMutex());
    return screen->View(view);
}

} // namespace handset::gdi

namespace handset::test {

void SetTestScreen(const TestTarget *screen)
{
    std::lock_guard lock(gdi::ScreenMutex());
    if (screen) {
        gdi::TheRegistry().testScreen = *screen;
    } else {
        gdi::TheRegistry().testScreen.reset();
    }
}

void SetTestWindowTarget(HWND window, const TestTarget *target)
{
    std::lock_guard lock(gdi::ScreenMutex());
    if (target) {
        gdi::TheRegistry().testWindows[window] = *target;
    } else {
        gdi::TheRegistry().testWindows.erase(window);
    }
}

} // namespace handset::test
