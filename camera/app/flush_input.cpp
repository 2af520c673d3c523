// Dropping the input that piled up behind a slow step, so that keys pressed
// meanwhile do not act on what comes next.
#include "camera/app/camera_app.h"

namespace {

void Drop(HWND window, UINT first, UINT last)
{
    MSG message;
    while (PeekMessageW(&message, window, first, last, PM_REMOVE)) {
    }
}

} // namespace

void FlushInputMessages(HWND window, BOOL includeCommands)
{
    Drop(window, WM_KEYFIRST, WM_KEYLAST);
    Drop(window, WM_MOUSEFIRST, WM_MOUSELAST);
    Drop(window, WM_HOTKEY, WM_HOTKEY);
    if (includeCommands) Drop(window, WM_COMMAND, WM_COMMAND);
}
