// Where windows lie and whether they show: rectangles, moves, the Z order,
// showing and hiding, enabling, and coordinate mapping. There are no
// non-client areas: the client area is the whole window. A window that moves
// or appears repaints whole (no window keeps its pixels); what it uncovers is
// invalidated with erase, and bare desktop is repainted by the layer.
#include "activation.h"
#include "platform/ipc/device_windows.h"
#include "screen.h"
#include "window_tree.h"

using namespace handset::user;

namespace {

// SWP_FRAMECHANGED and SWP_NOOWNERZORDER are accepted, but SetWindowPos does nothing particular
// for them.
constexpr UINT kHonouredPosFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE |
                                   SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_NOOWNERZORDER;

// Looks in this program first, then among the published records of other programs. On success a
// non-null local means that remote was not filled in. The shared pointer stays valid after the
// lock is released, but its fields must be read under a new lock.
bool Locate(HWND window, std::shared_ptr<Window> *local, handset::ipc::WindowRecord *remote)
{
    WmLock lock;
    *local = FindSharedLocked(window);
    if (*local) return true;
    if (handset::ipc::FindWindowRecord(HandleValue(window), remote)) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

// Only a visible, enabled top-level window that is not being destroyed qualifies. Callers hold the
// lock while it reads the style and state.
bool CanActivate(const Window *w)
{
    return !w->parent && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && w->state == WindowState::Alive;
}

POINT OriginOf(HWND window, bool *ok)
{
    *ok = true;
    // A null window stands for the screen, with origin (0, 0) and ok left true. MapWindowPoints
    // relies on this, while ClientToScreen and ScreenToClient turn null down themselves.
    if (!window) return POINT{0, 0};
    std::shared_ptr<Window> local;
    handset::ipc::WindowRecord remote;
    if (!Locate(window, &local, &remote)) {
        *ok = false;
        return POINT{0, 0};
    }
    if (local) {
        WmLock lock;
        return ClientOriginLocked(local.get());
    }
    // With no non-client area, the top left corner of the published rectangle is also the client
    // origin.
    return POINT{remote.rect.left, remote.rect.top};
}

} // namespace

// Gives screen coordinates. A local window's rectangle is computed by ScreenRectLocked, while a
// remote one is copied from its record.
BOOL GetWindowRect(HWND window, LPRECT rect)
{
    if (!rect) HANDSET_UNSUPPORTED("GetWindowRect", "a rectangle", ERROR_INVALID_PARAMETER, FALSE);
    std::shared_ptr<Window> local;
    handset::ipc::WindowRecord remote;
    if (!Locate(window, &local, &remote)) return FALSE;
    if (local) {
        WmLock lock;
        *rect = ScreenRectLocked(local.get());
    } else {
        *rect = remote.rect;
    }
    return TRUE;
}

// Moves the window rectangle to the origin: {0, 20, 176, 200} gives {0, 0, 176, 180}. Errors for a
// bad handle come from GetWindowRect.
BOOL GetClientRect(HWND window, LPRECT rect)
{
    RECT r;
    if (!GetWindowRect(window, &r)) return FALSE;
    *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    return TRUE;
}

// Applies position, size, Z order and visibility in one hold of the lock, so that exposure is
// worked out once for the combined change. Activation and desktop painting are done outside it.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (flags & ~kHonouredPosFlags)
        HANDSET_UNSUPPORTED("SetWindowPos", "flags beyond the honoured set", ERROR_INVALID_PARAMETER, FALSE);
    // With SWP_NOZORDER insertAfter is ignored, so its value is not checked either.
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
        HANDSET_UNSUPPORTED("SetWindowPos", "topmost windows", ERROR_INVALID_PARAMETER, FALSE);
    std::shared_ptr<Window> w;
    {
        WmLock lock;
        w = FindSharedLocked(window);
        if (!w) {
            if (handset::ipc::FindWindowRecord(HandleValue(window), nullptr))
                HANDSET_UNSUPPORTED("SetWindowPos", "a window of another program", ERROR_ACCESS_DENIED, FALSE);
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    // Activation leaves while the window is still visible, and outside the lock. If both show and
    // hide are given, show wins, here and where the style is changed below.
    if ((flags & SWP_HIDEWINDOW) && !(flags & SWP_SHOWWINDOW)) MoveActivationAway(w);

    Region desktop;
    bool activate = false;
    {
        WmLock lock;
        // The lock was free while activation moved, so the window may have been destroyed since it
        // was found.
        if (!w->Live()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        Window *after = nullptr;
        if (!(flags & SWP_NOZORDER) && insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM) {
            after = FindLocked(insertAfter);
            // A window can only be placed below a sibling. Two top-level windows pass this test
            // because both parents are null.
            if (!after || after->parent != w->parent) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
        }
        ExposeScope expose;
        RECT old = w->rect;
        RECT r = w->rect;
        // Moving keeps the size: {0, 20, 176, 200} moved to (10, 30) becomes {10, 30, 186, 210}.
        if (!(flags & SWP_NOMOVE)) r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        // Sizing measures from the corner the move has just set, so the order matters: cx 100 and
        // cy 50 then give {10, 30, 110, 80}. Negative sizes count as 0.
        if (!(flags & SWP_NOSIZE)) r.right = r.left + (cx < 0 ? 0 : cx), r.bottom = r.top + (cy < 0 ? 0 : cy);
        w->rect = r;
        bool moved = r.left != old.left || r.top != old.top || r.right != old.right || r.bottom != old.bottom;
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOP)
                BringToTopLocked(w.get());
            else if (insertAfter == HWND_BOTTOM)
                SendToBottomLocked(w.get());
            else
                PlaceBelowLocked(w.get(), after);
        }
        if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        if ((flags & SWP_HIDEWINDOW) && !(flags & SWP_SHOWWINDOW)) w->style &= ~WS_VISIBLE;
        // Only a changed rectangle repaints the whole window; a call that changes just the Z order
        // relies on the exposure scope.
        if (moved && !(flags & SWP_NOREDRAW)) InvalidateWholeLocked(w.get(), true, true);
        expose.Commit();
        desktop = expose.Desktop();
        // Siblings are published because their order may have changed, and the subtree because
        // moving a window also moves its descendants on the screen.
        PublishSiblingsLocked(w.get());
        PublishSubtreeLocked(w.get());
        // A plain move or resize with SWP_NOZORDER does not activate; showing the window or
        // raising it to the top does. The decision is made under the lock and acted on after its
        // release.
        activate = !(flags & SWP_NOACTIVATE) && CanActivate(w.get()) &&
                   ((flags & SWP_SHOWWINDOW) || (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOP));
    }
    PaintDesktop(desktop);
    if (activate) ActivateWindow(w, false);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    // The null insertAfter equals HWND_TOP, so without SWP_NOZORDER each move would also raise the
    // window.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

// Returns whether the window was visible before, not whether the call worked: the first SW_SHOW on
// a hidden window gives FALSE and the second gives TRUE.
BOOL ShowWindow(HWND window, int command)
{
    if (command != SW_HIDE && command != SW_SHOW && command != SW_SHOWNORMAL && command != SW_SHOWNOACTIVATE &&
        command != SW_SHOWNA)
        HANDSET_UNSUPPORTED("ShowWindow", "show commands beyond SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWNOACTIVATE, SW_SHOWNA",
                            ERROR_INVALID_PARAMETER, FALSE);
    std::shared_ptr<Window> w;
    bool wasVisible;
    {
        WmLock lock;
        w = FindSharedLocked(window);
        if (!w) {
            if (handset::ipc::FindWindowRecord(HandleValue(window), nullptr))
                HANDSET_UNSUPPORTED("ShowWindow", "a window of another program", ERROR_ACCESS_DENIED, FALSE);
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = (w->style & WS_VISIBLE) != 0;
    }
    if (command == SW_HIDE) {
        // Hiding a hidden window stops here, but showing a visible one carries on, so SW_SHOW can
        // still activate it.
        if (!wasVisible) return FALSE;
        MoveActivationAway(w);
    }
    Region desktop;
    bool activate = false;
    {
        WmLock lock;
        // The window may have died while activation moved; the caller still gets the earlier
        // visibility.
        if (!w->Live()) return wasVisible;
        ExposeScope expose;
        if (command == SW_HIDE)
            w->style &= ~WS_VISIBLE;
        else
            w->style |= WS_VISIBLE;
        expose.Commit();
        desktop = expose.Desktop();
        PublishLocked(w.get());
        // SW_SHOWNOACTIVATE and SW_SHOWNA make the window visible but leave activation where it
        // is.
        activate = (command == SW_SHOW || command == SW_SHOWNORMAL) && CanActivate(w.get());
    }
    PaintDesktop(desktop);
    if (activate) ActivateWindow(w, true);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    std::shared_ptr<Window> local;
    handset::ipc::WindowRecord remote;
    if (!Locate(window, &local, &remote)) return FALSE;
    if (local) {
        WmLock lock;
        return IsVisibleChain(local.get()) ? TRUE : FALSE;
    }
    return (remote.style & WS_VISIBLE) ? TRUE : FALSE;
}

// Returns the former disabled state: disabling an enabled window twice gives FALSE, then TRUE.
// FALSE is also the result for a failed lookup.
BOOL EnableWindow(HWND window, BOOL enable)
{
    WmLock lock;
    Window *w = CheckLocked(window);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // IsWindowEnabled in another program reads WS_DISABLED from the published record, so the
    // change has to be published.
    PublishLocked(w);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    std::shared_ptr<Window> local;
    handset::ipc::WindowRecord remote;
    if (!Locate(window, &local, &remote)) return FALSE;
    if (local) {
        WmLock lock;
        return (local->style & WS_DISABLED) ? FALSE : TRUE;
    }
    return (remote.style & WS_DISABLED) ? FALSE : TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point)
{
    if (!point) HANDSET_UNSUPPORTED("ClientToScreen", "a point", ERROR_INVALID_PARAMETER, FALSE);
    bool ok;
    POINT origin = OriginOf(window, &ok);
    // The point is left untouched on failure.
    if (!ok || !window) return FALSE;
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point)
{
    if (!point) HANDSET_UNSUPPORTED("ScreenToClient", "a point", ERROR_INVALID_PARAMETER, FALSE);
    bool ok;
    POINT origin = OriginOf(window, &ok);
    if (!ok || !window) return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// Shifts by the difference of the two origins: from (10, 30) to (0, 20) adds (10, 10), so the
// point (5, 5) becomes (15, 15). If either handle is bad, no point is changed.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    bool okFrom, okTo;
    POINT a = OriginOf(from, &okFrom);
    POINT b = OriginOf(to, &okTo);
    if (!okFrom || !okTo) return 0;
    LONG dx = a.x - b.x, dy = a.y - b.y;
    // Null points skip the loop, yet the shift is still returned.
    for (UINT i = 0; i < count && points; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A shift of (0, 0) returns 0, just as failure does; clearing the error lets the caller tell
    // them apart.
    SetLastError(ERROR_SUCCESS);
    // Each offset is cut to 16 bits, x in the low word and y in the high one: dx -5 is stored as
    // 0xFFFB and has to be read back as a signed short.
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}
