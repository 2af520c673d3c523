// The receiving side of the hand-over between two instances.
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
