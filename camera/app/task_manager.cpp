// Message 1329 (memory is short): the task manager comes forward, or is
// started from the program's own folder, else from "\Windows".
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"
#include "foundation/path_names.h"
#include "foundation/show_error.h"

namespace {

constexpr WCHAR kTaskManagerClass[] = u"Dialog";
constexpr WCHAR kTaskManagerTitle[] = u"Task Manager";
constexpr WCHAR kTaskManagerFile[] = u"Yx_Task_Manager.exe";
constexpr WCHAR kSystemTaskManager[] = u"\\Windows\\Yx_Task_Manager.exe";

} // namespace

void CCameraApp::ShowTaskManager()
{
    if (HWND running = FindWindowW(kTaskManagerClass, kTaskManagerTitle)) {
        // The lowest bit set in the handle asks Windows Mobile to bring the window's owned popups
        // forward too.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(running) | 1));
        return;
    }

    CWideString path;
    DWORD length = GetModuleFileNameW(nullptr, moduleFileName, MAX_PATH + 1);
    // A length of MAX_PATH + 1 means the name was cut off to fit the buffer. The path then stays
    // empty, as after a failure, and the file in "\Windows" is tried.
    if (length != 0 && length < MAX_PATH + 1) {
        GetPathFolder(path, moduleFileName, FALSE);
        path += kTaskManagerFile;
    }
    if (path.IsEmpty() || !GetFindData(path, nullptr)) path = kSystemTaskManager;

    BOOL started = FALSE;
    if (GetFindData(path, nullptr)) {
        PROCESS_INFORMATION process{};
        started = CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process);
        if (started) {
            // Closing the two handles does not end the started program.
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    // This covers a file missing from both places as well as one that did not start.
    if (!started) ShowErrorMessage(mainWindow, IDS_NO_TASK_MANAGER, 0, MB_ICONEXCLAMATION, 0, 0, 0, nullptr);
}
