// The start of the first instance once the checks passed: the user's key,
// the screen, the settings, the profile the command line asks for, the save
// folder, the display's bitmap, both windows and the viewer.
#include "camera/app/camera_app.h"
#include "camera/app/command_line.h"
#include "camera/app/yuv_tables.h"
#include "foundation/module_object.h"
#include "viewer/media_viewer.h"

namespace {

constexpr int kServiceWindowHeight = 20;

} // namespace

BOOL CCameraApp::InitInstance(LPCWSTR commandLine, int show)
{
    (void)show;   // the main window is always shown with SW_SHOW
    HINSTANCE instance = g_module.instance;

    // 1.
    FormatUserRootKey();

    // 2.
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    windowRect = workArea;
    screenRect.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

    // 3. - 4.
    InitYuvTables();
    if (!LoadSettings()) return FALSE;

    // 5.
    CWideString argument;
    SelectStartProfile(ParseCommandLine(commandLine, argument));
    UpdateSaveFolder(FALSE);

    // 6.
    if (!CreateOsdBitmap()) return FALSE;

    // 7.
    HWND window = CreateWindowExW(0, u"VOKRA20_Main", title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return FALSE;
    mainWindow = window;
    RECT rect{};
    GetWindowRect(window, &rect);
    windowRect = rect;

    // 8. Below the visible screen, at the bottom of the Z order.
    HWND service = CreateWindowExW(0, u"TESM_AGENT", nullptr, WS_DISABLED, 0, screenRect.Height(),
                                   screenRect.Width(), kServiceWindowHeight, nullptr, nullptr, instance, nullptr);
    if (service == nullptr) return FALSE;
    serviceWindow = service;
    GetWindowRect(service, &rect);
    serviceRect = rect;
    SetWindowPos(service, HWND_BOTTOM, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE);

    // 9. - 10.
    viewer = CreateMediaViewer();
    ShowWindow(mainWindow, SW_SHOW);
    return TRUE;
}
