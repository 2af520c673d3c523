// Invalidation, WM_PAINT and the DCs that draw into windows. No window keeps
// a backing store: a window paints into the program's frame buffer through a
// DC that follows its visible region.
#include "gdi_surface.h"
#include "message_sources.h"
#include "paint_targets.h"
#include "platform/ipc/device_windows.h"
#include "platform/ipc/program_channel.h"
#include "screen.h"
#include "window_tree.h"

namespace handset::user {

namespace {

// Searches depth first, a parent before its children, in the order of the vector. *found must be
// null at the start, because a non-null value ends the walk at every level.
void FindPaintIn(const std::vector<Window *> &windows, const ThreadQueue &queue, HWND filter, Window **found)
{
    for (Window *w : windows) {
        if (*found) return;
        // Skips the whole subtree: a visible child of a hidden or dying parent is not asked to
        // paint, and its update region stays as it is.
        if (!(w->style & WS_VISIBLE) || w->state != WindowState::Alive) continue;
        // Thread and filter are checked for this window only. A window that fails them is still
        // searched for children, which may belong to the asking thread or match the filter.
        if (w->queue.get() == &queue && !w->update.Empty() && MatchesWindowFilter(filter, w->handle)) {
            *found = w;
            return;
        }
        FindPaintIn(w->children, queue, filter, found);
    }
}

} // namespace

Window *NextPaintWindowLocked(const ThreadQueue &queue, HWND filter)
{
    Window *found = nullptr;
    FindPaintIn(State().topLevel, queue, filter, &found);
    return found;
}

// Worked out anew at each call, so a DC kept while windows move or get covered follows them. False
// means the window is gone, since the weak pointer does not keep it alive.
bool WindowTarget::View(gdi::TargetView &view)
{
    WmLock lock;
    auto w = window_.lock();
    if (!w || !w->Live()) return false;
    view.surface = FrameBufferSurface();
    view.origin = ClientOriginLocked(w.get());
    Region visible = VisibleRegionLocked(w.get());
    if (limited_) {
        Region limit = limit_;
        // The limit is in client coordinates and the visible region in screen coordinates. With
        // the client origin at (0,20), a limit of {10,10,50,30} becomes {10,30,50,50}. The shift
        // works on a copy, because limit_ is used again at the next call.
        limit.Offset(view.origin.x, view.origin.y);
        visible.Intersect(limit);
    }
    view.visible = visible.Rects();
    view.frameBuffer = true;
    return true;
}

bool ScreenTarget::View(gdi::TargetView &view)
{
    WmLock lock;
    view.surface = FrameBufferSurface();
    view.origin = POINT{0, 0};
    view.visible = {ScreenBoundsLocked()};
    view.frameBuffer = true;
    return true;
}

// limit_ is in screen coordinates already, so it is intersected without a shift.
bool DesktopTarget::View(gdi::TargetView &view)
{
    WmLock lock;
    view.surface = FrameBufferSurface();
    view.origin = POINT{0, 0};
    Region visible = DesktopRegionLocked();
    visible.Intersect(limit_);
    view.visible = visible.Rects();
    view.frameBuffer = true;
    return true;
}

// Gives null for a handle this program does not know. The target has no limit, unlike the one
// BeginPaint makes.
std::shared_ptr<gdi::DcTarget> WindowTargetFor(HWND window)
{
    WmLock lock;
    auto w = FindSharedLocked(window);
    if (!w) return nullptr;
    return std::make_shared<WindowTarget>(w);
}

} // namespace handset::user

using namespace handset::user;

BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase)
{
    if (!window) HANDSET_UNSUPPORTED("InvalidateRect", "the whole screen (NULL window)", ERROR_INVALID_WINDOW_HANDLE, FALSE);
    {
        WmLock lock;
        if (Window *w = FindLocked(window)) {
            if (rect)
                InvalidateLocked(w, Region(*rect), erase != FALSE);  // an empty rectangle adds nothing
            else
                InvalidateWholeLocked(w, erase != FALSE, false);
            return TRUE;
        }
    }
    // Reached with the lock released, for a handle that is none of this program's own windows.
    // TRUE then says only that a record was found and the request handed over.
    handset::ipc::WindowRecord record;
    if (!handset::ipc::FindWindowRecord(HandleValue(window), &record)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    handset::ipc::InvalidateInProgram(record, rect, erase != FALSE);
    return TRUE;
}

// Takes area off what is owed without painting it. From an update region of {0,0,100,50},
// validating {0,0,100,30} leaves {0,30,100,50}, and the window still gets its WM_PAINT.
BOOL ValidateRect(HWND window, const RECT *rect)
{
    WmLock lock;
    Window *w = CheckLocked(window);
    if (!w) return FALSE;
    if (rect)
        w->update.Subtract(*rect);
    else
        w->update.Clear();
    // With nothing left to paint the erase request goes too; otherwise a later invalidation that
    // asks for no erasing would still get one.
    if (w->update.Empty()) w->erase = false;
    return TRUE;
}

// Only reads: the region stays owed until BeginPaint or ValidateRect takes it. rect may be null to
// ask just whether there is anything to paint.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase)
{
    if (erase) HANDSET_UNSUPPORTED("GetUpdateRect", "erasing from GetUpdateRect", ERROR_INVALID_PARAMETER, FALSE);
    WmLock lock;
    Window *w = CheckLocked(window);
    if (!w) return FALSE;
    if (rect) *rect = w->update.Bounds();
    return w->update.Empty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND window)
{
    // The shared pointer keeps the window object in being after the lock is released for the send.
    std::shared_ptr<Window> w;
    {
        WmLock lock;
        w = FindSharedLocked(window);
        if (w) {
            // Nothing owed, or hidden somewhere up the parent chain, counts as success and sends
            // nothing.
            if (w->update.Empty() || !IsVisibleChain(w.get())) return TRUE;
        }
    }
    if (w) {
        // Across threads too: the receiver paints before this returns.
        SendToWindow(w, WM_PAINT, 0, 0);
        return TRUE;
    }
    handset::ipc::WindowRecord record;
    if (!handset::ipc::FindWindowRecord(HandleValue(window), &record)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    handset::ipc::UpdateInProgram(record);
    return TRUE;
}

// Moves the window's update region into the DC as its drawing limit. Once the region is empty,
// NextPaintWindowLocked passes this window over until something invalidates it again.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    if (!paint) HANDSET_UNSUPPORTED("BeginPaint", "a paint record", ERROR_INVALID_PARAMETER, nullptr);
    std::shared_ptr<Window> w;
    Region update;
    bool erase;
    {
        WmLock lock;
        w = FindSharedLocked(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (!OnOwnThread(w.get()))
            HANDSET_UNSUPPORTED("BeginPaint", "a window of another thread", ERROR_ACCESS_DENIED, nullptr);
        update = w->update;
        erase = w->erase;
        // Cleared before any painting, not in EndPaint, so that whatever is invalidated while the
        // program paints stays owed for the next WM_PAINT.
        w->update.Clear();
        w->erase = false;
        // rcPaint: what the DC may draw, as a bounding box in client coordinates.
        Region visible = VisibleRegionLocked(w.get());
        // Visible area in client coordinates, cut to the update region. With the origin at (0,20),
        // a visible {0,20,176,200} becomes {0,0,176,180}; an update of {0,100,176,300} then gives
        // an rcPaint of {0,100,176,180}.
        POINT origin = ClientOriginLocked(w.get());
        visible.Offset(-origin.x, -origin.y);
        visible.Intersect(update);
        *paint = PAINTSTRUCT{};
        paint->rcPaint = visible.Bounds();
    }
    HDC dc = handset::gdi::CreateTargetDc(std::make_shared<WindowTarget>(w, update), window);
    paint->hdc = dc;
    if (!dc) return nullptr;
    paint->fErase = FALSE;
    // Runs with the lock released and after the DC exists, as the procedure gets the DC in wParam.
    // fErase is TRUE only when erasing was asked for and the procedure returned 0, which leaves
    // the background to the program.
    if (erase) paint->fErase = CallProcedure(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

// Only frees the DC; the update region was already taken in BeginPaint. A record whose hdc is null
// is accepted.
BOOL EndPaint(HWND window, const PAINTSTRUCT *paint)
{
    (void)window;
    if (!paint) HANDSET_UNSUPPORTED("EndPaint", "a paint record", ERROR_INVALID_PARAMETER, FALSE);
    if (paint->hdc) handset::gdi::DeleteTargetDc(paint->hdc);
    return TRUE;
}
