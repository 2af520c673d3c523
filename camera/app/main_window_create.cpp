// The main window's creation and its end.
#include "camera/app/camera_app.h"
#include "viewer/media_viewer.h"

namespace {

// Every file event that can add, change or take away a frame file.
constexpr DWORD kFrameFileEvents = 0x2381F;

} // namespace

int CCameraApp::OnCreate(HWND window)
{
    mainWindow = window;
    OSDBARDESC bars[OSD_BAR_ROWS];
    for (int i = 0; i < OSD_BAR_ROWS; ++i) bars[i] = kOsdBars[i];
    bars[0].colour = OSD_BAR_COLOUR;
    // Without its display the window is not made, and the program does not start.
    if (!osdList.Create(window, OSD_ROWS, kOsdItems, kOsdImages, kOsdTexts, bars)) {
        mainWindow = nullptr;
        return -1;
    }
    osdList.SendCommand(OSDID_BUSY, OSDCMD_SET_FRAME, 0, 1);
    if (captureFlags.Test(CF_FLASH)) osdList.SendCommand(OSDID_FLASH, OSDCMD_SHOW, 1, 0);
    if (captureFlags.Test(CF_FRAME_PROFILE)) {
        // Without it the frame list only misses files that come and go later.
        SHCHANGENOTIFYENTRY entry{kFrameFileEvents, nullptr, FALSE};
        SHChangeNotifyRegister(window, &entry);
    }
    return 0;
}

void CCameraApp::OnClose()
{
    // Nothing is freed under a thread still using it: the save thread works
    // on the frame buffer, the camera's worker draws into the bitmaps.
    if (saveThread != nullptr) {
        WaitForSingleObject(saveThread, INFINITE);
        CloseHandle(saveThread);
        saveThread = nullptr;
    }
    StopCamera();
    StopFrameScanThread();
    frameList.RemoveAll();
    // The review bitmap is the viewer's until it is closed.
    if (viewer != nullptr) {
        viewer->Close();
        DestroyMediaViewer(viewer);
        viewer = nullptr;
    }
    ReleaseAll();
    DestroyWindow(mainWindow);
    DestroyWindow(serviceWindow);
}
