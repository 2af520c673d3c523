// Focus, activation and the foreground. The foreground window is one for the
// whole device; each thread has its active window and its focus window. On a
// change the new foreground is recorded first, so that inside the
// deactivation handlers GetForegroundWindow already names the window coming
// to front; each window gets its messages on its own thread, in its program.
#include "activation.h"

#include "layer_hooks.h"
#include "platform/ipc/device_windows.h"
#include "platform/ipc/program_channel.h"
#include "screen.h"
#include "window_tree.h"

namespace handset::user {

namespace {

// Moves the activation and the focus between windows, threads and programs. ActivateWindow is the
// centre: under WmLock it records the new foreground, then has DeactivateHere and ActivateHere run
// on the threads of the old and new windows, or asks the old window's program to deactivate it.
// SetForegroundWindow, SetActiveWindow and ForegroundForOtherProgram pick a target and lead there.
// The shared state is each queue's active and focus pointers, foregroundLocal and the device-wide
// foreground. It is changed under the lock, and window procedures are called after the lock is
// released.
Window *RootOwner(Window *w)
{
    while (w->owner) w = w->owner;
    return w;
}

// Accepts null, so callers can pass an optional pointer directly. Child windows never qualify.
bool Activatable(const Window *w)
{
    return w && w->state == WindowState::Alive && !w->parent && (w->style & WS_VISIBLE) &&
           !(w->style & WS_DISABLED);
}

// Follows the owner chain from the first owner up, so a window does not count as owned by itself.
bool OwnedBy(const Window *w, const Window *owner)
{
    for (const Window *o = w->owner; o; o = o->owner)
        if (o == owner) return true;
    return false;
}

// The loser is told first, and each message names the other window or null. Callers change the
// queue's focus beforehand, so a handler that calls GetFocus sees the new state.
void SendFocusChange(const std::shared_ptr<Window> &lost, const std::shared_ptr<Window> &gained)
{
    if (lost) CallProcedure(lost, WM_KILLFOCUS, reinterpret_cast<WPARAM>(gained ? gained->handle : nullptr), 0);
    if (gained) CallProcedure(gained, WM_SETFOCUS, reinterpret_cast<WPARAM>(lost ? lost->handle : nullptr), 0);
}

// On the old window's thread.
void DeactivateHere(const std::shared_ptr<Window> &old, HWND next)
{
    std::shared_ptr<Window> lostFocus;
    {
        WmLock lock;
        // Checked here again because the window may have gone since the caller released the lock.
        if (!old->Live()) return;
        ThreadQueue &q = *old->queue;
        // Cleared only if it still names this window, since the thread may have activated another
        // one in the meantime.
        if (q.active == old.get()) q.active = nullptr;
        // The focus leaves with the activation unless the next window is on
        // this thread (its activation moves the focus itself).
        Window *nextLocal = FindLocked(next);
        bool sameThread = nextLocal && nextLocal->queue.get() == &q;
        if (!sameThread && q.focus && (q.focus == old.get() || IsDescendant(q.focus, old.get()))) {
            // The queue holds a plain pointer; the shared one keeps the window alive while its
            // procedure runs outside the lock.
            lostFocus = FindSharedLocked(q.focus->handle);
            q.focus = nullptr;
        }
    }
    CallProcedure(old, WM_NCACTIVATE, FALSE, 0);
    CallProcedure(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(next));
    NotifyActivation(old->handle, false);
    // No gaining window is named, as the next one belongs to another thread or does not exist.
    if (lostFocus) SendFocusChange(lostFocus, nullptr);
}

// On the new window's thread.
void ActivateHere(const std::shared_ptr<Window> &window, HWND old)
{
    std::shared_ptr<Window> lostFocus;
    {
        WmLock lock;
        if (window->state != WindowState::Alive) return;
        ThreadQueue &q = *window->queue;
        // Set before any message goes out, so that the handlers already find this window active.
        q.active = window.get();
        if (window->owner) {
            // The direct owner and the root of the chain both remember the window, so
            // LastActivePopupLocked can find it from either. If a dialog owns a message window and
            // is itself owned by a main window, activating the message window updates both.
            window->owner->lastActivePopup = window.get();
            RootOwner(window.get())->lastActivePopup = window.get();
        }
        // The focus belongs inside the active window.
        if (q.focus && q.focus != window.get() && !IsDescendant(q.focus, window.get())) {
            lostFocus = FindSharedLocked(q.focus->handle);
            q.focus = nullptr;
        }
    }
    if (lostFocus) SendFocusChange(lostFocus, nullptr);
    CallProcedure(window, WM_NCACTIVATE, TRUE, 0);
    CallProcedure(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    NotifyActivation(window->handle, true);
}

// The window h | 1 brings to front: its last active enabled owned window, or
// itself.
Window *LastActivePopupLocked(Window *w)
{
    // The remembered window may since have been hidden, disabled or given another owner, so it is
    // tested before use.
    Window *popup = w->lastActivePopup;
    if (popup && Activatable(popup) && OwnedBy(popup, w)) return popup;
    return w;
}

} // namespace

// Puts a live top-level window in front and ignores any other. With raise it also goes to the top
// of the stacking order. Every decision is taken under one lock, and painting and messages follow
// from the values saved there.
void ActivateWindow(const std::shared_ptr<Window> &window, bool raise)
{
    std::uint32_t old = 0;
    std::shared_ptr<Window> oldLocal;
    handset::ipc::WindowRecord oldRecord;
    bool oldRemote = false;
    Region desktop;
    bool alreadyActive = false;
    {
        WmLock lock;
        if (window->state != WindowState::Alive || window->parent) return;
        // Taken before SetForeground overwrites the answer. Both tests are needed, as a window can
        // be the foreground one without being its thread's active window.
        alreadyActive = handset::ipc::Foreground() == HandleValue(window->handle) &&
                        window->queue->active == window.get();
        if (raise) {
            ExposeScope expose;
            BringToTopLocked(window.get());
            expose.Commit();
            desktop = expose.Desktop();
            PublishSiblingsLocked(window.get());
        }
        std::uint32_t me = handset::ipc::ThisProgram();
        // Has to be asked before SetForeground changes which window is in front.
        bool wasFront = handset::ipc::FrontProgram() == me;
        old = handset::ipc::SetForeground(HandleValue(window->handle));
        State().foregroundLocal = window->handle;
        if (old) {
            // The old window is sought in this program first; failing that, its record names the
            // program to ask. If neither exists, the window is gone and nobody is told.
            oldLocal = FindSharedLocked(HandleFrom(old));
            if (!oldLocal && handset::ipc::FindWindowRecord(old, &oldRecord)) oldRemote = true;
        }
        if (!wasFront) {
            // A program that comes to front repaints all its windows.
            for (Window *t : State().topLevel) InvalidateWholeLocked(t, true, true);
            // The whole screen takes the place of the smaller region that raising may have left.
            desktop = Region(ScreenBoundsLocked());
        }
    }
    PaintDesktop(desktop);
    RepaintTitle();
    // A window already in front is still raised and painted above; what it skips is the messages.
    if (alreadyActive) return;
    HWND next = window->handle;
    // The two are equal when the window was in front but not active on its thread. It is then
    // activated without being deactivated first.
    if (old && old != HandleValue(next)) {
        if (oldLocal) {
            // The lambda holds its own shared pointer, so the window outlives the wait for its
            // thread.
            RunOnThread(oldLocal->queue, [oldLocal, next] {
                DeactivateHere(oldLocal, next);
                return LRESULT(0);
            }, false);
        } else if (oldRemote) {
            handset::ipc::DeactivateInProgram(oldRecord.program, old, HandleValue(next));
        }
    }
    // Null when nothing was in front before, or when it was this same window, which should not be
    // named as its own predecessor.
    HWND previous = (old && old != HandleValue(next)) ? HandleFrom(old) : nullptr;
    RunOnThread(window->queue, [window, previous] {
        ActivateHere(window, previous);
        return LRESULT(0);
    }, false);
}

// Takes the focus, activation and foreground from a window and finds a successor: its owner,
// another window of this program, then one of another program. It calls DeactivateHere directly,
// so it must run on the thread of the leaving window.
void MoveActivationAway(const std::shared_ptr<Window> &leaving)
{
    std::shared_ptr<Window> next, lostFocus;
    bool wasActive = false, wasForeground = false;
    {
        WmLock lock;
        if (!leaving->Live() || !leaving->queue) return;
        ThreadQueue &q = *leaving->queue;
        // The focus goes even if the window is not active, because it may not stay in a window
        // that leaves or in one of its children.
        if (q.focus && (q.focus == leaving.get() || IsDescendant(q.focus, leaving.get()))) {
            lostFocus = FindSharedLocked(q.focus->handle);
            q.focus = nullptr;
        }
        wasActive = q.active == leaving.get();
        // The local note alone is not enough, since another program may have come to front since
        // it was made.
        wasForeground = State().foregroundLocal == leaving->handle &&
                        handset::ipc::Foreground() == HandleValue(leaving->handle);
        if (wasActive || wasForeground) {
            Window *candidate = nullptr;
            // The owner is preferred over the stacking order; the loop below then stops at once.
            if (leaving->owner && Activatable(leaving->owner)) candidate = leaving->owner;
            for (Window *t : State().topLevel) {
                if (candidate) break;
                // Windows owned by the leaving one, directly or through others, are passed over.
                if (t != leaving.get() && !OwnedBy(t, leaving.get()) && Activatable(t)) candidate = t;
            }
            if (candidate) next = FindSharedLocked(candidate->handle);
            // With a successor the pointer is left alone, and the activation of that window
            // replaces it.
            if (!next && wasActive) q.active = nullptr;
        }
    }
    if (lostFocus) SendFocusChange(lostFocus, nullptr);
    if (!wasActive && !wasForeground) return;
    if (next) {
        // The successor keeps its place in the stacking order.
        ActivateWindow(next, false);
        return;
    }
    // Nothing of this program is left to activate: the next program in front
    // comes forward, else nothing is in front.
    HWND self = leaving->handle;
    bool foundOther = false;
    // A window that was merely active on its thread has no foreground to hand on, so other
    // programs are left alone.
    if (wasForeground) {
        handset::ipc::WindowRecord other;
        bool &found = foundOther;
        for (const auto &r : handset::ipc::DeviceWindows()) {
            // Children cannot be activated, and this program's own windows were tried above.
            if (r.parent || r.program == handset::ipc::ThisProgram()) continue;
            if ((r.style & WS_VISIBLE) && !(r.style & WS_DISABLED)) {
                other = r;
                found = true;
                break;
            }
        }
        if (found) {
            handset::ipc::ForegroundInProgram(other, false);
        } else {
            // No program is left to take over, so the device-wide record and then the local note
            // are cleared.
            handset::ipc::SetForeground(0);
            WmLock lock;
            State().foregroundLocal = nullptr;
        }
    }
    // Another program's activation deactivates this window from there.
    if (wasActive && !(wasForeground && foundOther)) DeactivateHere(leaving, nullptr);
    (void)self;
}

// Gives the foreground to the first visible, enabled top-level window of another program that
// DeviceWindows lists, or to nothing. This program's windows are not considered.
void SendProgramBehind()
{
    std::shared_ptr<Window> front;
    {
        WmLock lock;
        Window *f = FindLocked(State().foregroundLocal);
        // Does nothing unless the local note and the device-wide record agree that this program is
        // in front.
        if (!f || HandleValue(f->handle) != handset::ipc::Foreground()) return;
        front = FindSharedLocked(f->handle);
    }
    for (const auto &r : handset::ipc::DeviceWindows()) {
        if (r.parent || r.program == handset::ipc::ThisProgram()) continue;
        if ((r.style & WS_VISIBLE) && !(r.style & WS_DISABLED)) {
            handset::ipc::ForegroundInProgram(r, false);  // it deactivates ours from there
            return;
        }
    }
    handset::ipc::SetForeground(0);
    {
        WmLock lock;
        State().foregroundLocal = nullptr;
    }
    // No other program will send the deactivation in this case, so it is done here, on the
    // window's own thread.
    RunOnThread(front->queue, [front] {
        DeactivateHere(front, nullptr);
        return LRESULT(0);
    }, false);
}

// Runs in the program that owns the old window. The next one belongs elsewhere, so DeactivateHere
// does not find it on the same thread and takes the focus away as well.
void DeactivateForOtherProgram(std::uint32_t old, std::uint32_t next)
{
    std::shared_ptr<Window> w;
    {
        WmLock lock;
        w = FindSharedLocked(HandleFrom(old));
        // Done even if the window no longer exists, but not when a newer local activation has
        // already replaced the note.
        if (State().foregroundLocal == HandleFrom(old)) State().foregroundLocal = nullptr;
        if (!w) return;
    }
    HWND nextHandle = HandleFrom(next);
    RunOnThread(w->queue, [w, nextHandle] {
        DeactivateHere(w, nextHandle);
        return LRESULT(0);
    }, false);
}

void ForegroundForOtherProgram(std::uint32_t window, bool withOwned)
{
    std::shared_ptr<Window> target;
    {
        WmLock lock;
        Window *w = FindLocked(HandleFrom(window));
        if (!w) return;
        // A child's handle stands for its top-level window, which is what can be activated.
        w = TopLevelOf(w);
        Window *t = withOwned ? LastActivePopupLocked(w) : w;
        target = FindSharedLocked(t->handle);
    }
    ActivateWindow(target, true);
}

// The caller holds WmLock. Keys go to the thread's focus window, else its active window, else the
// foreground window itself; null means that this program is not in front.
std::shared_ptr<Window> KeyTargetLocked()
{
    HWND fg = State().foregroundLocal;
    if (!fg || HandleValue(fg) != handset::ipc::Foreground()) return nullptr;
    Window *f = FindLocked(fg);
    if (!f) return nullptr;
    ThreadQueue &q = *f->queue;
    Window *target = q.focus && q.focus->Live() ? q.focus : (q.active && q.active->Live() ? q.active : f);
    return FindSharedLocked(target->handle);
}

HWND ActiveWindowOfThisThread()
{
    WmLock lock;
    auto q = CurrentQueueLocked();
    return q->active ? q->active->handle : nullptr;
}

} // namespace handset::user

using namespace handset::user;

// Reads the device-wide record, so the handle may belong to another program.
HWND GetForegroundWindow() { return HandleFrom(handset::ipc::Foreground()); }

BOOL SetForegroundWindow(HWND window)
{
    // The lowest bit of the handle is a flag: 0x1235 means window 0x1234, or the last active
    // window it owns. The bit must be removed before any lookup.
    auto value = reinterpret_cast<UINT_PTR>(window);
    bool withOwned = (value & 1) != 0;
    HWND h = reinterpret_cast<HWND>(value & ~static_cast<UINT_PTR>(1));
    std::shared_ptr<Window> target;
    {
        WmLock lock;
        if (Window *w = FindLocked(h)) {
            w = TopLevelOf(w);
            if (withOwned) w = LastActivePopupLocked(w);
            target = FindSharedLocked(w->handle);
        }
    }
    if (target) {
        ActivateWindow(target, true);
        return TRUE;
    }
    // A window unknown to this program may still exist on the device, and the error is set only
    // when that search fails too.
    handset::ipc::WindowRecord record;
    if (!handset::ipc::FindWindowRecord(HandleValue(h), &record)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // No peer checks: any program may bring any window to front.
    return handset::ipc::ForegroundInProgram(record, withOwned) ? TRUE : FALSE;
}

HWND SetActiveWindow(HWND window)
{
    std::shared_ptr<Window> w;
    HWND previous;
    {
        WmLock lock;
        auto q = CurrentQueueLocked();
        // Read before the change, and limited to the calling thread: a window active on another
        // thread is not returned.
        previous = q->active ? q->active->handle : nullptr;
        w = FindSharedLocked(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (w->queue != q || w->parent)
            HANDSET_UNSUPPORTED("SetActiveWindow", "a top-level window of the calling thread", ERROR_ACCESS_DENIED,
                                nullptr);
    }
    // This route also makes the window the device-wide foreground and raises it.
    ActivateWindow(w, true);
    return previous;
}

HWND SetFocus(HWND window)
{
    std::shared_ptr<Window> lost, gained;
    HWND previous;
    {
        WmLock lock;
        auto q = CurrentQueueLocked();
        previous = q->focus ? q->focus->handle : nullptr;
        // Null is allowed and takes the focus from the thread without giving it to another window.
        if (window) {
            gained = FindSharedLocked(window);
            if (!gained) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            if (gained->queue != q)
                HANDSET_UNSUPPORTED("SetFocus", "a window of another thread", ERROR_ACCESS_DENIED, nullptr);
        }
        // Setting the focus where it already is sends no messages. Null with no focus window ends
        // here too.
        if (q->focus == gained.get()) return previous;
        if (q->focus) lost = FindSharedLocked(q->focus->handle);
        // Changed before the messages below, so a handler may itself call SetFocus and its choice
        // is not overwritten afterwards.
        q->focus = gained.get();
    }
    SendFocusChange(lost, gained);
    return previous;
}

HWND GetFocus()
{
    WmLock lock;
    auto q = CurrentQueueLocked();
    return q->focus ? q->focus->handle : nullptr;
}
