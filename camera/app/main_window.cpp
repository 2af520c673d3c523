// The main window's procedure, first form: creation, the hand-over from a
// second instance, and closing. Commands, keys and timers come later.
#include "camera/app/camera_app.h"
#include "camera/app/command_line.h"

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        g_app.mainWindow = window;
        return 0;
    case WM_COPYDATA:
        g_app.ReceiveHandover(reinterpret_cast<const COPYDATASTRUCT *>(lParam));
        return 0;
    case WM_HANDOVER:
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_CLOSE:
        g_app.FreeOsdBitmap();
        DestroyWindow(g_app.mainWindow);
        DestroyWindow(g_app.serviceWindow);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
