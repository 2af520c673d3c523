// Window longs (pointer-sized: procedures and object pointers fit) and
// calling a procedure saved by a subclass.
#include "layer_hooks.h"
#include "platform/ipc/device_windows.h"
#include "window_tree.h"
#include "screen.h"

using namespace handset::user;

// Windows of this program are answered from the live object. For any other handle the device's
// record is asked, and it can give only the style, extended style and id.
LONG_PTR GetWindowLongW(HWND window, int index)
{
    WmLock lock;
    Window *w = FindLocked(window);
    if (!w) {
        handset::ipc::WindowRecord record;
        if (handset::ipc::FindWindowRecord(HandleValue(window), &record)) {
            switch (index) {
            case GWL_STYLE: return static_cast<LONG_PTR>(record.style);
            case GWL_EXSTYLE: return static_cast<LONG_PTR>(record.exStyle);
            case GWL_ID: return record.id;
            default:
                HANDSET_UNSUPPORTED("GetWindowLongW", "this index of another program's window",
                                    ERROR_ACCESS_DENIED, 0);
            }
        }
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWL_USERDATA: return w->userData;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_ID: return w->id;
    default: {
        LONG_PTR result = 0;
        // Indexes from 0 up go to ExtraLong. The named GWL_ constants are negative, so the two
        // ranges cannot clash.
        if (index >= 0 && ExtraLong(window, index, false, 0, &result)) return result;
        HANDSET_UNSUPPORTED("GetWindowLongW", "index", ERROR_INVALID_INDEX, 0);
    }
    }
}

// Returns the value that was stored before. Only a style change reaches the end of the function;
// the other indexes return from inside the block, because they uncover nothing.
LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value)
{
    Region desktop;
    LONG_PTR previous = 0;
    {
        WmLock lock;
        Window *w = CheckLocked(window);
        if (!w) return 0;
        SetLastError(ERROR_SUCCESS);  // a previous value of 0 is then no failure
        switch (index) {
        case GWL_WNDPROC:
            if (!value) HANDSET_UNSUPPORTED("SetWindowLongW", "a NULL window procedure", ERROR_INVALID_PARAMETER, 0);
            // The previous procedure is what a subclass later hands to CallWindowProcW.
            // CallProcedure reads the field afresh for each message, so the new one takes effect
            // from the next message.
            previous = reinterpret_cast<LONG_PTR>(w->procedure);
            w->procedure = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWL_USERDATA:
            previous = w->userData;
            w->userData = value;
            return previous;
        case GWL_ID:
            previous = w->id;
            w->id = value;
            // The id and both styles are part of the device's record, so changing them needs a
            // publish. The procedure and user data are not in it.
            PublishLocked(w);
            return previous;
        case GWL_EXSTYLE:
            previous = static_cast<LONG_PTR>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            PublishLocked(w);
            return previous;
        case GWL_STYLE: {
            previous = static_cast<LONG_PTR>(w->style);
            // Example: storing WS_VISIBLE | WS_POPUP into a window that has WS_CHILD gives
            // WS_VISIBLE | WS_CHILD.
            DWORD style = static_cast<DWORD>(value);
            // Whether it is a child is fixed at creation.
            style = (style & ~(WS_CHILD | WS_POPUP)) | (w->style & (WS_CHILD | WS_POPUP));
            // Must be built before the style changes, since its constructor records what is
            // visible now. Switching WS_VISIBLE changes what this window and those below it show.
            ExposeScope expose;
            w->style = style;
            expose.Commit();
            desktop = expose.Desktop();
            PublishLocked(w);
            break;
        }
        default: {
            LONG_PTR result = 0;
            if (index >= 0 && ExtraLong(window, index, true, value, &result)) return result;
            HANDSET_UNSUPPORTED("SetWindowLongW", "index", ERROR_INVALID_INDEX, 0);
        }
        }
    }
    PaintDesktop(desktop);
    return previous;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!procedure) HANDSET_UNSUPPORTED("CallWindowProcW", "a NULL procedure", ERROR_INVALID_PARAMETER, 0);
    // Runs directly on the calling thread with no lock held, and does not switch to the window's
    // thread as SendToWindow does.
    return procedure(window, message, wParam, lParam);
}
