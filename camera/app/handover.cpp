// The hand-over between two instances: storing what a second start handed
// over, and carrying it out.
#include "camera/app/app_messages.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"
#include "camera/app/command_line.h"

void CCameraApp::ReceiveHandover(const COPYDATASTRUCT *data)
{
    if (data == nullptr) return;
    if (data->dwData == HANDOVER_COMMAND_LINE) {
        // Any program may send a raw line: nothing says its bytes end in a
        // NUL, so at most cbData / 2 (and 260) characters are copied into a
        // buffer of our own and terminated there.
        WCHAR line[HANDOVER_MAX_CHARS + 1] = {};
        DWORD chars = data->lpData != nullptr ? data->cbData / sizeof(WCHAR) : 0;
        if (chars > HANDOVER_MAX_CHARS) chars = HANDOVER_MAX_CHARS;
        for (DWORD i = 0; i < chars; ++i) line[i] = static_cast<const WCHAR *>(data->lpData)[i];
        line[chars] = 0;
        CWideString argument;
        commandCode = ParseCommandLine(line, argument);
    } else {
        commandCode = static_cast<LONG>(data->dwData);
    }
    PostMessageW(mainWindow, WM_HANDOVER, 0, 0);
}

namespace {

// The commands of the hand-over codes 0..6 (2 and 4 have none).
constexpr UINT kHandoverCommands[] = {IDM_PHOTO, IDM_VIDEO, 0, IDM_FRAME_PHOTO, 0, IDM_FIXED_PHOTO,
                                      IDM_MESSAGING_VIDEO};

HWND WithOwnedWindows(HWND window) { return reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(window) | 1); }

} // namespace

void CCameraApp::OnHandover()
{
    LONG code = commandCode;
    if (code >= COMMAND_PHOTO && code <= COMMAND_MESSAGING_VIDEO) {
        // The switch must not run under an open dialog of ours: they end
        // first, and the hand-over comes back once their loops unwound.
        if (CloseOwnDialogs() > 0) {
            PostMessageW(mainWindow, WM_HANDOVER, 0, 0);
            return;
        }
        if (UINT command = kHandoverCommands[code]) OnCommand(command, 0, 0);
        commandCode = COMMAND_NONE;
        SetForegroundWindow(WithOwnedWindows(mainWindow));
    } else if (code == COMMAND_REMOTE_SHUTTER) {
        commandCode = COMMAND_NONE;
        if (!InFront()) {
            SetForegroundWindow(WithOwnedWindows(mainWindow));
            PostMessageW(mainWindow, WM_TIMER, TIMER_REMOTE_START, 0);
        } else if (FindWindowW(MENU_WINDOW_CLASS, nullptr) != nullptr) {
            // An open menu keeps the shutter from firing behind it.
        } else if (captureFlags.Test(CF_DEVICE_OPEN)) {
            if (runState.Test(RUN_PREVIEW))
                OnCommand(IDM_SHUTTER, 0, 0);
            else if (runState.Test(RUN_RECORDING))
                OnCommand(IDM_STOP_RECORDING, 0, 0);
        }
    }
}
