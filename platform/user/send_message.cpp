// SendMessageW: at once on the window's own thread, queued to another thread
// (the sender serving sends to itself while it waits), carried to another
// program (WM_COPYDATA with its bytes; plain messages as numbers). No
// time-out; an invalid receiver gives 0.
#include "platform/ipc/device_windows.h"
#include "platform/ipc/program_channel.h"
#include "wm_state.h"

using namespace handset::user;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == HWND_BROADCAST) HANDSET_UNSUPPORTED("SendMessageW", "broadcasts", ERROR_INVALID_PARAMETER, 0);
    std::shared_ptr<Window> local;
    {
        WmLock lock;
        local = FindSharedLocked(window);
    }
    if (local) return SendToWindow(local, message, wParam, lParam);
    handset::ipc::WindowRecord record;
    if (!handset::ipc::FindWindowRecord(HandleValue(window), &record)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (message == WM_COPYDATA)
        return handset::ipc::SendCopyDataToProgram(record, wParam, reinterpret_cast<const COPYDATASTRUCT *>(lParam));
    if (handset::ipc::CarriesPointer(message))
        HANDSET_UNSUPPORTED("SendMessageW", "a message carrying a pointer to another program",
                            ERROR_INVALID_PARAMETER, 0);
    return handset::ipc::SendToProgram(record, message, wParam, lParam);
}
