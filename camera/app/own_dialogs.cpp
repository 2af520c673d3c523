// Ending the program's own open dialogs before a hand-over switches modes.
#include <vector>

#include "camera/app/camera_app.h"

namespace {

struct Search {
    DWORD process;
    std::vector<HWND> dialogs;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process) return TRUE;
    WCHAR className[16] = {};
    GetClassNameW(window, className, 16);
    if (lstrcmpiW(className, u"dialog") == 0) search->dialogs.push_back(window);
    return TRUE;
}

} // namespace

int CloseOwnDialogs()
{
    // One program of this name runs on the device (its mutex sees to that),
    // so its dialogs are this process's.
    Search search{0, {}};
    if (g_app.mainWindow == nullptr || GetWindowThreadProcessId(g_app.mainWindow, &search.process) == 0) return 0;
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    int ended = 0;
    for (HWND dialog : search.dialogs) {
        if (!IsWindow(dialog)) continue;
        ShowWindow(dialog, SW_HIDE);
        // Destroying a dialog under its own modal loop would leave its caller
        // with an undefined result: it ends as cancelled instead, and its loop
        // unwinds once this message is handled. A window of the class that
        // runs no loop goes at once.
        if (EndDialog(dialog, IDCANCEL))
            ++ended;
        else
            DestroyWindow(dialog);
    }
    return ended;
}
