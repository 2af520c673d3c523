// The main window's procedure: every message goes to the application
// member that handles it. The result is 1 unless a member gives it.
#include "camera/app/app_messages.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"
#include "camera/app/command_line.h"
#include "viewer/media_viewer.h"

namespace {

// The viewer asks for the file or to be closed: a photo whose save is still
// pending is finished first (a frame photo finishes on its own).
void FinishPendingStill()
{
    // A frame photo is left out here, so a WM_STILL_SAVED that arrives for one does nothing.
    if (g_app.runState.Test(RUN_STILL) && g_app.captureFlags.GetField(CF_TYPE) != CAPTURE_FRAME_PHOTO)
        g_app.FinishCapture();
}

void Paint(HWND window)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (dc != nullptr) g_app.PaintWindow(dc, &paint.rcPaint);
    // BeginPaint marks the update region as painted; without that pair the system would go on
    // sending WM_PAINT.
    EndPaint(window, &paint);
}

// Only the newest video frame matters: the ones queued behind it are dropped.
void VideoFrameReady(HWND window)
{
    MSG later;
    // The message being handled has already left the queue, so with three waiting the first call
    // removes the other two and the frame is drawn once.
    while (PeekMessageW(&later, window, WM_VIDEO_FRAME_READY, WM_VIDEO_FRAME_READY, PM_REMOVE)) {
    }
    // The buffer and its size are read after the queue is emptied, so the frame drawn is the
    // latest one stored, not the one this message was posted for.
    g_app.OnVideoFrameReady(g_app.lastFrame.load(), g_app.lastFrameBytes.load());
}

} // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // A result of -1 makes the window's creation fail; 0 lets it go on.
        return g_app.OnCreate(window);
    case WM_DESTROY:
        SHChangeNotifyDeregister(window);
        PostQuitMessage(0);
        return 1;
    case WM_PAINT:
        Paint(window);
        return 1;
    case WM_CLOSE:
        // DefWindowProcW never sees this message: OnClose destroys the window itself, after it has
        // waited for the save thread and stopped the camera.
        g_app.OnClose();
        return 1;
    case WM_ERASEBKGND:
        // Non-zero tells the system the background is done, so nothing is wiped before WM_PAINT
        // and the preview does not flicker.
        return 1;
    case WM_COPYDATA:
        // The sender's data is valid only while this message is handled, so whatever is needed
        // later must be copied out during the call.
        g_app.ReceiveHandover(reinterpret_cast<const COPYDATASTRUCT *>(lParam));
        return 0;
    case WM_NCACTIVATE:
    case WM_CAMERA_ACTIVATE:
        g_app.OnActivate(static_cast<BOOL>(wParam));
        return 1;
    case WM_KEYDOWN:
        g_app.OnKeyDown(static_cast<UINT>(wParam));
        return 1;
    case WM_KEYUP:
        g_app.OnKeyUp(static_cast<UINT>(wParam));
        return 1;
    case WM_COMMAND:
        return g_app.OnCommand(LOWORD(wParam), HIWORD(wParam), lParam);
    case WM_TIMER:
        return g_app.OnTimer(wParam);
    case WM_INITMENUPOPUP:
        g_app.OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 1;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        return 1;
    case WM_HOTKEY:
        // Posted, not called, so the hot key takes the same path through OnCommand as a menu
        // choice, with notification code 0.
        PostMessageW(window, WM_COMMAND, IDM_SHUTTER, 0);
        return 1;
    case WM_VIEWER_NEEDFILE:
        FinishPendingStill();
        if (g_app.viewer != nullptr) g_app.viewer->SetFile(g_app.lastFile);
        return 1;
    case WM_VIEWER_CLOSE:
        FinishPendingStill();
        // Close only ends the showing; the viewer object lives on until OnClose destroys it.
        if (g_app.viewer != nullptr) g_app.viewer->Close();
        return 1;
    case WM_HANDOVER:
        g_app.OnHandover();
        return 0;
    case WM_DIALOG_DEACTIVATED:
        if (g_app.runState.Test(RUN_SERVICE)) g_app.EndServiceSession(1);
        return 1;
    case WM_SERVICE_BEGIN:
        if (g_app.runState.Test(RUN_SERVICE)) g_app.BeginServiceSession();
        return 1;
    case WM_VIDEO_FRAME_READY:
        VideoFrameReady(window);
        return 1;
    case WM_STILL_SAVED:
        FinishPendingStill();
        return 1;
    case WM_TASK_MANAGER:
        g_app.ShowTaskManager();
        return 1;
    case WM_RECORDER_ERROR:
    case WM_RECORDER_LIMIT:
        g_app.OnRecorderNotify(message);
        return 1;
    case WM_FILECHANGEINFO:
        if (lParam != 0) {
            auto *notification = reinterpret_cast<FILECHANGENOTIFY *>(lParam);
            g_app.OnFileChange(&notification->fci);
            // The receiver owns the notification and frees it here, so OnFileChange must not keep
            // the pointer to its fci.
            SHChangeNotifyFree(notification);
        }
        return 1;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
