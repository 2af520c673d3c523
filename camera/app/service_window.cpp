// The hidden capture-service window's procedure: nothing of its own yet.
#include "camera/app/camera_app.h"

LRESULT CALLBACK ServiceWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}
