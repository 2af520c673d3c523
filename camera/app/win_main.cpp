// The program's entry: one instance per device. A second start hands its
// command line to the running instance and ends.
#include "camera/app/camera_app.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/command_line.h"
#include "camera/app/outside_programs.h"
#include "foundation/module_object.h"

namespace {

constexpr WCHAR kMutexName[] = u"_VOKRA_MUTEX_";
constexpr WCHAR kMainClass[] = u"VOKRA20_Main";

void HandToRunningInstance(LPCWSTR commandLine)
{
    HWND running = FindWindowW(kMainClass, nullptr);
    if (running == nullptr) return;
    CWideString argument;
    LONG code = ParseCommandLine(commandLine, argument);
    if (code == COMMAND_NONE) {
        // The low bit brings its owned windows forward too.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(running) | 1));
        return;
    }
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(code);
    data.cbData = static_cast<DWORD>((argument.GetLength() + 1) * sizeof(WCHAR));
    data.lpData = const_cast<WCHAR *>(argument.GetString());
    // Sent, so the text stays valid during the call.
    SendMessageW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
    if (mutex == nullptr) return 0;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        HandToRunningInstance(commandLine);
        return 0;
    }

    StartReplicationLog();
    ModuleInit(instance, instance, IDS_APP_CAPTION);
    if (g_app.CheckStartup(instance, previous) != 0) {
        CloseHandle(mutex);
        return 0;
    }
    if (!g_app.InitInstance(commandLine, show)) {
        CloseHandle(mutex);
        return -102;
    }

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) == 1) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    g_app.SaveSettingsOnExit();
    CloseHandle(mutex);
    return static_cast<int>(message.wParam);
}
