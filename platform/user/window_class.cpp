// Window classes: per program, names without regard to case.
#include <algorithm>

#include "platform/ipc/device_windows.h"
#include "wm_state.h"

namespace {

// Mask for the style check in RegisterClassW: a style passes only if no bit is left after clearing
// these, so CS_HREDRAW | CS_VREDRAW leaves 0 and goes through.
constexpr UINT kHonouredClassStyles = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;

} // namespace

ATOM RegisterClassW(const WNDCLASSW *windowClass)
{
    using namespace handset::user;
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        HANDSET_UNSUPPORTED("RegisterClassW", "a class needs a name and a procedure", ERROR_INVALID_PARAMETER, 0);
    if (IS_INTRESOURCE(windowClass->lpszClassName))
        HANDSET_UNSUPPORTED("RegisterClassW", "class names are strings", ERROR_INVALID_PARAMETER, 0);
    if (windowClass->style & ~kHonouredClassStyles)
        HANDSET_UNSUPPORTED("RegisterClassW", "class styles beyond CS_HREDRAW, CS_VREDRAW, CS_DBLCLKS",
                            ERROR_INVALID_PARAMETER, 0);
    if (windowClass->cbClsExtra != 0 || windowClass->cbWndExtra != 0)
        HANDSET_UNSUPPORTED("RegisterClassW", "class or window extra bytes", ERROR_INVALID_PARAMETER, 0);
    if (windowClass->lpszMenuName)
        HANDSET_UNSUPPORTED("RegisterClassW", "class menus", ERROR_INVALID_PARAMETER, 0);

    WmLock lock;
    auto &state = State();
    // The lookup and the push_back below share one hold of the lock, so two threads cannot both
    // register the same name.
    if (FindClassLocked(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    // The counter only moves forward here, so a class registered again after UnregisterClassW gets
    // a new atom.
    c->atom = state.nextAtom++;
    c->name = windowClass->lpszClassName;
    c->style = windowClass->style;
    c->procedure = windowClass->lpfnWndProc;
    c->instance = windowClass->hInstance;
    c->icon = windowClass->hIcon;
    c->brush = windowClass->hbrBackground;
    state.classes.push_back(c);
    return c->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance)
{
    using namespace handset::user;
    (void)instance;  // classes are per program; the instance does not tell them apart
    WmLock lock;
    auto c = FindClassLocked(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // CreateWindowExW raises this count and RetireWindowsLocked lowers it, so a window still
    // handling WM_DESTROY keeps its class registered.
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto &classes = State().classes;
    classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
    return TRUE;
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount)
{
    using namespace handset::user;
    if (!className || maxCount <= 0)
        HANDSET_UNSUPPORTED("GetClassNameW", "a buffer of at least one character", ERROR_INVALID_PARAMETER, 0);
    std::u16string name;
    {
        // The name is copied to a local under the lock, and the caller's buffer is filled after
        // the lock is released.
        WmLock lock;
        if (Window *w = FindLocked(window)) {
            name = w->windowClass->name;
        } else {
            // A handle this program does not own may belong to another program, whose published
            // record also carries the class name.
            handset::ipc::WindowRecord record;
            if (!handset::ipc::FindWindowRecord(HandleValue(window), &record)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                className[0] = 0;
                return 0;
            }
            name = record.className;
        }
    }
    // One place is kept for the terminator: "RecordingWindow" has 15 characters, so maxCount 5
    // gives min(15, 4) = 4, writes "Reco" and a 0, and returns 4.
    int count = std::min<int>(static_cast<int>(name.size()), maxCount - 1);
    std::copy(name.begin(), name.begin() + count, className);
    className[count] = 0;
    return count;
}
