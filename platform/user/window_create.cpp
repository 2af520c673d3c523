// Making windows: the child rule, default placement, WM_NCCREATE and
// WM_CREATE, and showing a window made visible.
#include "activation.h"
#include "platform/ipc/device_windows.h"
#include "screen.h"
#include "test_switches.h"
#include "window_teardown.h"
#include "window_tree.h"

namespace {

using namespace handset::user;

// Styles the layer knows; the low word belongs to the window's class
// (control styles) and is passed on as it stands.
constexpr DWORD kKnownStyles = WS_POPUP | WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS |
                               WS_CLIPCHILDREN | WS_CAPTION | WS_VSCROLL | WS_HSCROLL | WS_SYSMENU |
                               WS_GROUP | WS_TABSTOP;
// Extended styles are checked over all their bits, unlike the plain styles, where only the high
// word is compared with the known set.
constexpr DWORD kKnownExStyles = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_WINDOWEDGE |
                                 WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT | WS_EX_STATICEDGE |
                                 WS_EX_NODRAG | WS_EX_CAPTIONOKBTN;

} // namespace

// Builds and registers the window under the lock, then releases it to send WM_NCCREATE and
// WM_CREATE, since those handlers may call back into the layer. A null result means that no window
// is left behind.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    using namespace handset::user;
    if ((style & 0xFFFF0000u) & ~kKnownStyles)
        HANDSET_UNSUPPORTED("CreateWindowExW", "window styles beyond the honoured set", ERROR_INVALID_PARAMETER,
                            nullptr);
    if (exStyle & ~kKnownExStyles)
        HANDSET_UNSUPPORTED("CreateWindowExW", "extended styles beyond the honoured set", ERROR_INVALID_PARAMETER,
                            nullptr);
    // A failure requested by a test is taken before anything is allocated or linked, so there is
    // nothing to undo.
    if (ConsumeFailure(FailingCall::CreateWindowExW)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    // This reference keeps the object alive through the procedure calls below. A handler may
    // destroy the window, and window->handle is still read afterwards.
    std::shared_ptr<Window> window;
    CREATESTRUCTW create{};
    {
        WmLock lock;
        auto windowClass = FindClassLocked(className);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window *parentWindow = nullptr;
        if (parent) {
            parentWindow = FindLocked(parent);
            // A parent that is already being destroyed is refused too, because its subtree has
            // been collected and a new child would be missed.
            if (!parentWindow || parentWindow->state != WindowState::Alive) {
                if (!parentWindow && handset::ipc::FindWindowRecord(HandleValue(parent), nullptr))
                    HANDSET_UNSUPPORTED("CreateWindowExW", "a parent or owner in another program",
                                        ERROR_INVALID_WINDOW_HANDLE, nullptr);
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        // The child rule: a parent without WS_POPUP makes a child, also when
        // the caller gave WS_VISIBLE alone.
        bool child = (style & WS_CHILD) || (parentWindow && !(style & WS_POPUP));
        if (child && !parentWindow) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        // From here on the style is consistent: WS_VISIBLE alone with a parent becomes WS_CHILD |
        // WS_VISIBLE, and a caller giving both WS_CHILD and WS_POPUP gets a child.
        if (child) style = (style | WS_CHILD) & ~WS_POPUP;

        window = std::make_shared<Window>();
        window->handle = HandleFrom(handset::ipc::NewWindowHandle());
        window->windowClass = windowClass;
        window->procedure = windowClass->procedure;
        window->style = style & ~WS_VISIBLE;  // shown after WM_CREATE
        window->exStyle = exStyle;
        window->instance = instance;
        window->text = windowName ? std::u16string(windowName) : std::u16string();
        window->queue = CurrentQueueLocked();
        if (child) {
            window->parent = parentWindow;
            // For a child the menu argument carries its numeric id, not a menu handle.
            window->id = static_cast<LONG_PTR>(reinterpret_cast<UINT_PTR>(menu));
        } else {
            if (menu)
                HANDSET_UNSUPPORTED("CreateWindowExW", "a menu on a top-level window", ERROR_INVALID_PARAMETER,
                                    nullptr);
            // Owners are top-level windows: if the caller passes a child as parent of a popup, the
            // top-level window above that child becomes the owner.
            window->owner = parentWindow ? TopLevelOf(parentWindow) : nullptr;
        }
        // CW_USEDEFAULT places a top-level window over the work area.
        RECT work = Layout().WorkArea();
        // A default x decides both coordinates, and the caller's y is then ignored. A default
        // width decides the height in the same way.
        if (x == CW_USEDEFAULT) {
            x = child ? 0 : work.left;
            y = child ? 0 : work.top;
        }
        if (width == CW_USEDEFAULT) {
            width = child ? 0 : work.right - work.left;
            height = child ? 0 : work.bottom - work.top;
        }
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        // The rectangle stores edges, not sizes: x 0, y 20, width 176 and height 180 become {0,
        // 20, 176, 200}.
        window->rect = RECT{x, y, x + width, y + height};

        // The window must be in the map before any message is sent, so that its handlers can use
        // the handle. RetireWindowsLocked later reverses the map entry, the class count and the
        // link.
        State().windows.emplace(HandleValue(window->handle), window);
        windowClass->windows++;
        LinkLocked(window.get());
        PublishSiblingsLocked(window.get());

        // The handlers see the resolved values: defaults replaced, negative sizes raised to 0, and
        // a style that has the child rule applied but lacks WS_VISIBLE. The parent is the handle
        // the caller passed, even where the owner is a window above it.
        create.lpCreateParams = param;
        create.hInstance = instance;
        create.hMenu = menu;
        create.hwndParent = parent;
        create.cy = height;
        create.cx = width;
        create.y = y;
        create.x = x;
        create.style = static_cast<LONG>(window->style);
        create.lpszName = windowName;
        create.lpszClass = className;
        create.dwExStyle = exStyle;
    }
    ConnectScreen();

    // Refused creation goes through the ordinary DestroyWindow, so the procedure also receives
    // WM_DESTROY and WM_NCDESTROY for a window whose creation it rejected.
    auto abort = [&]() -> HWND {
        DestroyWindow(window->handle);
        return nullptr;
    };
    if (!CallProcedure(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) return abort();
    // The handler may have destroyed its own window and still returned success. Without this test
    // WM_CREATE would go to a dead window.
    if (!IsWindow(window->handle)) return nullptr;
    // Only -1 aborts: other results (8 included) count as success.
    if (CallProcedure(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) return abort();
    if (!IsWindow(window->handle)) return nullptr;
    // The local style still has the WS_VISIBLE bit that was held back from window->style.
    // ShowWindow sets it there, exposes the area and activates the window if it is top-level and
    // enabled.
    if (style & WS_VISIBLE) ShowWindow(window->handle, SW_SHOW);
    return window->handle;
}

HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
