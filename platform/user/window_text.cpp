// Window texts: through WM_SETTEXT and WM_GETTEXT for this program's
// windows, from the device's record for other programs' windows.
#include <algorithm>

#include "platform/ipc/device_windows.h"
#include "wm_state.h"

using namespace handset::user;

namespace {

// This program's window, or the record of another program's; false (and
// ERROR_INVALID_WINDOW_HANDLE) for neither.
bool Locate(HWND window, std::shared_ptr<Window> *local, handset::ipc::WindowRecord *remote)
{
    // On success a null local means that remote was filled. The shared pointer keeps the window
    // object in memory after the lock is released, which the sends that follow need.
    WmLock lock;
    *local = FindSharedLocked(window);
    if (*local) return true;
    if (handset::ipc::FindWindowRecord(HandleValue(window), remote)) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

} // namespace

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    std::shared_ptr<Window> local;
    handset::ipc::WindowRecord remote;
    if (!Locate(window, &local, &remote)) return FALSE;
    if (!local)
        HANDSET_UNSUPPORTED("SetWindowTextW", "a window of another program", ERROR_ACCESS_DENIED, FALSE);
    // The send waits for the answer, so the text needs to last only for this call even when
    // another thread owns the window.
    return SendToWindow(local, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount)
{
    if (!text || maxCount <= 0)
        HANDSET_UNSUPPORTED("GetWindowTextW", "a buffer of at least one character", ERROR_INVALID_PARAMETER, 0);
    // Terminated first, so the caller finds a valid string when the handle is bad or the window
    // dies before it can answer.
    text[0] = 0;
    std::shared_ptr<Window> local;
    handset::ipc::WindowRecord remote;
    if (!Locate(window, &local, &remote)) return 0;
    if (local)
        return static_cast<int>(SendToWindow(local, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                             reinterpret_cast<LPARAM>(text)));
    // One place is kept for the terminator: with maxCount 5 and a text of 8, count is 4 and
    // text[4] becomes 0.
    int count = std::min<int>(static_cast<int>(remote.text.size()), maxCount - 1);
    std::copy(remote.text.begin(), remote.text.begin() + count, text);
    text[count] = 0;
    return count;
}

int GetWindowTextLengthW(HWND window)
{
    std::shared_ptr<Window> local;
    handset::ipc::WindowRecord remote;
    if (!Locate(window, &local, &remote)) return 0;
    if (local) return static_cast<int>(SendToWindow(local, WM_GETTEXTLENGTH, 0, 0));
    // Counts UTF-16 units without the terminator, so a buffer for the whole text needs one more.
    return static_cast<int>(remote.text.size());
}
