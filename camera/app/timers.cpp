// The main window's timers. A WM_TIMER that another thread posted (lParam 0)
// is handled as an expiry; killing a timer that is not set is harmless.
#include "camera/app/app_messages.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"
#include "foundation/show_error.h"

// The countdown runs on measured time, not on the number of ticks, so late or merged WM_TIMER
// messages do not stretch it.
void CCameraApp::SelfTimerTick()
{
    // A tick still queued after the countdown has ended stops here, so it cannot release the
    // shutter a second time.
    if (selfTimerRemaining <= 0) return;
    // Unsigned: a wrap of the counter counts the time up to it and past it.
    DWORD now = GetTickCount();
    DWORD elapsed = now - selfTimerTick;
    selfTimerTick = now;
    LONG before = selfTimerRemaining;
    // Widened to 64 bits because LONG minus DWORD would be computed unsigned: 50 ms left and 80 ms
    // elapsed must give -30, which becomes 0, not a huge count.
    long long left = static_cast<long long>(before) - elapsed;
    selfTimerRemaining = left > 0 ? static_cast<LONG>(left) : 0;
    // Redraws only when the whole second changes: 3000 to 2900 goes from 3 to 2 and redraws, 2900
    // to 2800 does not.
    if (selfTimerRemaining / 1000 != before / 1000) {
        UpdateSelfTimerOsd(0);
        RedrawIndicatorBands();
    }
    if (selfTimerRemaining == 0) {
        KillTimer(mainWindow, TIMER_SELFTIMER);
        runState.Clear(RUN_SELFTIMER);
        Shutter();
    }
}

int CCameraApp::OnTimer(UINT_PTR id)
{
    switch (id) {
    case TIMER_SELFTIMER:
        SelfTimerTick();
        break;
    case TIMER_IDLE_CHECK:
        if (captureFlags.Test(CF_DEVICE_OPEN) && InFront()) {
            SHIdleTimerReset();
            if (IsBatteryLow()) {
                // The program closes at the next activation.
                captureFlags.Set(CF_FATAL_SHOWN);
                ShowErrorMessage(mainWindow, IDS_CANNOT_START, IDS_BATTERY_LOW, MB_ICONEXCLAMATION, 0, 0, 0, nullptr);
            }
        } else {
            // The check ends itself once the camera is closed or the program is no longer in
            // front; it runs again only after a new SetTimer.
            KillTimer(mainWindow, TIMER_IDLE_CHECK);
        }
        break;
    case TIMER_OSD_FAILED:
        KillTimer(mainWindow, TIMER_OSD_FAILED);
        if (IsWindow(mainWindow) && captureFlags.Test(CF_OSD_FAILED)) {
            ShowErrorMessage(mainWindow, IDS_DISPLAY_FAILED, 0, MB_ICONEXCLAMATION, 0, 0, 0, nullptr);
            SendMessageW(mainWindow, WM_CLOSE, 0, 0);
        } else {
            // Without the flag the timer is armed again, so this case polls until the flag is set.
            SetTimer(mainWindow, TIMER_OSD_FAILED, TIMER_OSD_RETRY_MS, nullptr);
        }
        break;
    case TIMER_MENU_REDRAW: {
        KillTimer(mainWindow, TIMER_MENU_REDRAW);
        drawSuspended = 0;
        if (HWND menu = FindWindowW(MENU_WINDOW_CLASS, nullptr)) {
            // Around the preview only: the menu lies over it.
            RECT around{};
            RECT screen = screenRect;
            RECT preview = previewRect;
            // The result is a single rectangle: a 240 x 320 screen less a preview at 0,0,240,180
            // leaves 0,180,240,320. The cut needs a preview that spans a full side.
            SubtractRect(&around, &screen, &preview);
            InvalidateRect(mainWindow, &around, FALSE);
            InvalidateRect(menu, nullptr, FALSE);
        } else {
            InvalidateRect(mainWindow, nullptr, FALSE);
        }
        break;
    }
    case TIMER_GAPI_RESUME:
        KillTimer(mainWindow, TIMER_GAPI_RESUME);
        if (FindWindowW(MENU_WINDOW_CLASS, nullptr) != nullptr) {
            SetTimer(mainWindow, TIMER_GAPI_RESUME, TIMER_GAPI_RESUME_MS, nullptr);
            break;
        }
        // Raised before the rendering test and kept through a retry, so the pending resume stays
        // visible in runState until GXResume has been called.
        runState.Set(RUN_GAPI_RESUME);
        if (runState.Test(RUN_RENDERING)) {
            SetTimer(mainWindow, TIMER_GAPI_RESUME, TIMER_GAPI_RESUME_MS, nullptr);
            break;
        }
        if (GXResume() != 0) captureFlags.Set(CF_GAPI);
        runState.Clear(RUN_GAPI_RESUME);
        break;
    case TIMER_DEFERRED_SWITCH:
        DeferredSwitchTimer();
        break;
    case TIMER_REMOTE_START:
        if (InFront() && !captureFlags.Test(CF_DEVICE_OPEN)) StartCamera();
        break;
    case TIMER_ACTIVATION_CHECK:
        KillTimer(mainWindow, TIMER_ACTIVATION_CHECK);
        if (!(captureFlags.Test(CF_DEVICE_OPEN) && InFront())) OnActivate(FALSE);
        break;
    case TIMER_VOLUME_RESTORE:
        KillTimer(mainWindow, TIMER_VOLUME_RESTORE);
        waveOutSetVolume(nullptr, savedVolume);
        break;
    default:
        // 122, 123, 124 and 128 are never set.
        break;
    }
    return 0;
}
