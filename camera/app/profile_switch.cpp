// Switching the capture profile: by type (the first profile of it), to the
// next one, or to one by its array position. While the worker thread draws a
// frame the switch waits for it (timer 129), so the buffers never change
// under a frame being drawn.
#include "camera/app/app_messages.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"

namespace {

// The profile of this type that a type command asks for.
bool MatchesCommand(const CAPTUREPROFILE &profile, UINT id)
{
    if (id == IDM_MESSAGING_VIDEO)
        return profile.type == CAPTURE_VIDEO && (profile.property & PROFILE_MESSAGING_VIDEO) != 0;
    return profile.type == static_cast<LONG>(id - IDM_PHOTO);
}

} // namespace

int CCameraApp::ProfileCommand(UINT id, UINT code)
{
    // No profile has type 2 or 4, and 2000 means the next profile only with
    // code 1: these switch nothing, now or later.
    if (id == IDM_TYPE_2 || id == IDM_TYPE_4 || (id == IDM_NEXT_PROFILE && code != 1)) return 0;
    if (runState.Test(RUN_RENDERING) && !runState.Test(RUN_SERVICE)) {
        // The deferred switch resumes as the next profile, whatever was asked.
        KillTimer(mainWindow, TIMER_DEFERRED_SWITCH);
        SetTimer(mainWindow, TIMER_DEFERRED_SWITCH, TIMER_DEFERRED_SWITCH_MS, nullptr);
        runState.Set(RUN_DEFERRED_SWITCH);
        return 0;
    }
    if (id == IDM_NEXT_PROFILE) {
        SwitchProfile(code, static_cast<int>(GetSelection(SEL_PROFILE)));
        return 0;
    }
    for (int position = 0; position < profileCount && position < MAX_PROFILES; ++position) {
        if (MatchesCommand(profiles[position], id)) {
            SwitchProfile(code, position);
            break;
        }
    }
    return 0;
}

void CCameraApp::DeferredSwitchTimer()
{
    KillTimer(mainWindow, TIMER_DEFERRED_SWITCH);
    // The preview posts 129 for every frame drawn while a switch waits, and
    // posted timers outlive KillTimer: only a waiting switch runs, once.
    if (!runState.Test(RUN_DEFERRED_SWITCH)) return;
    if (runState.Test(RUN_RENDERING)) {
        SetTimer(mainWindow, TIMER_DEFERRED_SWITCH, TIMER_DEFERRED_SWITCH_MS, nullptr);
        return;
    }
    // Cleared first, so a switch the filter refuses leaves nothing waiting.
    runState.Clear(RUN_DEFERRED_SWITCH);
    OnCommand(IDM_NEXT_PROFILE, 1, 0);
}

void CCameraApp::SwitchProfile(UINT code, int position)
{
    if (position < 0 || position >= profileCount || position >= MAX_PROFILES) return;

    // 1.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    StopStream();

    // 3. (2 follows once the new type is known: the next profile is the
    // selection's to choose.)
    LONG oldType = static_cast<LONG>(captureFlags.GetField(CF_TYPE));
    SelectProfile(code == 1, position);
    LONG newType = static_cast<LONG>(captureFlags.GetField(CF_TYPE));

    // 2.
    if (oldType == CAPTURE_FRAME_PHOTO && newType != CAPTURE_FRAME_PHOTO && frameLoaded) {
        FreeFrameData();
        StopFrameScanThread();
    }

    // 4.
    if (newType == CAPTURE_FRAME_PHOTO && !frameLoaded) {
        bool scanning = frameScanThread != nullptr && WaitForSingleObject(frameScanThread, 0) == WAIT_TIMEOUT;
        if (captureFlags.Test(CF_FRAME_PROFILE) && frameScanDone.load() == 0 && !scanning) {
            HANDLE thread = CreateThread(nullptr, 0, FrameListThreadProc, this, CREATE_SUSPENDED, nullptr);
            if (thread != nullptr) {
                SetThreadPriority(thread, 3);
                if (frameScanThread != nullptr) CloseHandle(frameScanThread);
                frameScanThread = thread;
                ResumeThread(thread);
            }
        }
        if (LoadSelectedFrame()) {
            if (CAPTUREPROFILE *profile = CurrentProfile()) profile->size = frameSizeClass;
            SetSelection(SEL_PHOTO_SIZE, static_cast<DWORD>(frameSizeClass));
        }
    }

    // 5.
    drawSuspended = 1;
    UpdateSizeOsd(0);
    UpdateSelfTimerOsd(0);
    UpdateAudioOsd(FALSE);
    UpdateFlashOsd(FALSE);
    prefs.zoomLevel = 1;
    UpdateZoomOsd(0, 0);
    UpdateSaveFolder(FALSE);
    UpdateAvailableOsd();
    UpdateFrameIndexOsd();

    // 6. With the camera closed nothing restarts the preview, so the window
    // is drawn here, and the next opening of the menu starts from the bar's
    // own menu again.
    SetCursor(previous);
    if (captureFlags.Test(CF_DEVICE_OPEN)) {
        RestartPreview(TRUE, TRUE);
    } else {
        drawSuspended = 0;
        InvalidateRect(mainWindow, nullptr, FALSE);
        UpdateWindow(mainWindow);
        UpdateMenuBar();
    }
    runState.Clear(RUN_DEFERRED_SWITCH);
}
