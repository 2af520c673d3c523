// Activation of the main window: the camera runs only while the program is
// in front. Going behind stops it and makes the window now in front repaint
// over the preview that was drawn straight into display memory.
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"
#include "viewer/media_viewer.h"

namespace {

// The window and its first child and that child's siblings; on the second
// level the siblings are always erased, on the others only over a dialog.
void InvalidateLevel(HWND first, BOOL erase, BOOL eraseSiblings)
{
    for (HWND window = first; window != nullptr; window = GetWindow(window, GW_HWNDNEXT))
        InvalidateRect(window, nullptr, window == first ? erase : eraseSiblings);
}

void InvalidateWindowInFront(HWND front)
{
    WCHAR className[16] = {};
    GetClassNameW(front, className, 16);
    BOOL erase = lstrcmpiW(className, u"Dialog") == 0;
    InvalidateRect(front, nullptr, erase);
    HWND first = GetWindow(front, GW_CHILD);
    if (first == nullptr) return;
    InvalidateLevel(first, erase, erase);
    HWND second = GetWindow(first, GW_CHILD);
    if (second == nullptr) return;
    InvalidateLevel(second, erase, TRUE);
    HWND third = GetWindow(second, GW_CHILD);
    if (third != nullptr) InvalidateLevel(third, erase, erase);
}

} // namespace

void CCameraApp::OnActivate(BOOL active)
{
    // 1. A question box is open: keep the preview area dark under it.
    if (captureFlags2.Test(CF2_QUESTION)) {
        if (HDC dc = GetDC(mainWindow)) {
            RECT preview = previewRect;
            FillRect(dc, &preview, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(mainWindow, dc);
        }
        return;
    }

    // 2.
    if (active) {
        if (captureFlags.Test(CF_FATAL_SHOWN)) {
            captureFlags.Clear(CF_FATAL_SHOWN);
            PostMessageW(mainWindow, WM_CLOSE, 0, 0);
            return;
        }
        // The power key stopped the drawing; coming back starts it again.
        captureFlags3.Clear(CF3_NO_FRAME_DRAW);
        if (viewer != nullptr) viewer->Close();
        StartCamera();
        return;
    }

    // 3.
    if (runState.Test(RUN_SERVICE) && captureFlags.GetField(CF_OPTIONS) == 0) EndServiceSession(1);
    if (runState.Test(RUN_ADJUST)) SendMessageW(mainWindow, WM_COMMAND, IDM_CANCEL, 0);
    StopCamera();
    FlushInputMessages(mainWindow, TRUE);
    HWND front = GetForegroundWindow();
    if (front != nullptr && front != mainWindow) InvalidateWindowInFront(front);
}
