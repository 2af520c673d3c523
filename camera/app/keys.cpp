// The keypad on the main window. While a still capture, a recording or the
// self-timer runs only the action key acts; in the adjust mode only the four
// arrows. During a capture-service request the request's options decide
// whether the user may change the profile ('1'), the size ('2') and the
// storage ('4'); a key it does not allow beeps.
#include "camera/app/app_messages.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"

namespace {

constexpr DWORD kMayChangeProfile = 1u << 0;
constexpr DWORD kMayChangeSize = 1u << 1;
constexpr DWORD kMayChangeStorage = 1u << 5;
constexpr DWORD kCapsSizes = 1u << 6;       // the capture type has several sizes
constexpr DWORD kCapsSelfTimer = 1u << 4;
constexpr DWORD kDateShortcutMs = 3000;

bool IsArrow(UINT key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

bool IsMainWindowKey(UINT key)
{
    switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case '0': case '1': case '2': case '4': case '5': case '6': case '8':
    case VK_F8: case VK_F9:
        return true;
    default:
        return false;
    }
}

// The states in which every key but the action key does nothing.
constexpr DWORD kBusyStates = RUN_STILL | RUN_RECORDING | RUN_SELFTIMER;

} // namespace

void CCameraApp::ToggleStorage()
{
    drawSuspended = 1;
    // A request must not end when the card's message box takes the activation.
    BOOL service = runState.Test(RUN_SERVICE);
    DWORD options = captureFlags.GetField(CF_OPTIONS);
    if (service) captureFlags.SetField(CF_OPTIONS, 1);
    UpdateSaveFolder(TRUE);
    if (!service) SaveSettings();
    UpdateAvailableOsd();
    if (service) captureFlags.SetField(CF_OPTIONS, options);
    drawSuspended = 0;
}

void CCameraApp::GalleryKey(UINT key)
{
    drawSuspended = 1;
    StopCamera();
    FlushInputMessages(mainWindow, TRUE);
    if (key == VK_F9) {
        // The last picture shows from a black screen.
        if (HDC dc = GetDC(mainWindow)) {
            RECT client{};
            GetClientRect(mainWindow, &client);
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(mainWindow, dc);
        }
    }
    ReviewCapture(key == VK_F8 ? 0 : 1);
}

void CCameraApp::StepFrame(UINT key)
{
    // The scan thread fills the list: it ends before the list is read.
    StopFrameScanThread();
    int count = frameList.GetCount();
    if (count == 0) return;
    int current = ((frameIndex % count) + count) % count;
    frameIndex = key == VK_LEFT ? (current + count - 1) % count : (current + 1) % count;
    frameFile = frameList[frameIndex];
    StopStream();
    FreeFrameData();
    if (!runState.Test(RUN_SERVICE)) SaveSettings();
    OnCommand(IDM_FRAME_PHOTO, 0, 0);
}

void CCameraApp::DateFolderKey(UINT key, BOOL down)
{
    DWORD mark = key == '0' ? DATE_KEY_0 : DATE_KEY_8;
    constexpr DWORD both = DATE_KEY_0 | DATE_KEY_8;
    BOOL previewing = runState.Test(RUN_PREVIEW) && !runState.Test(kBusyStates | RUN_ADJUST);
    if (down) {
        // A repeated key-down of a held key changes nothing.
        if (!previewing || (dateKeyMarks & mark)) return;
        dateKeyMarks |= mark;
        if (dateKeyMarks == both) dateKeysTime = GetTickCount();
        return;
    }
    if (previewing && dateKeyMarks == both && GetTickCount() - dateKeysTime > kDateShortcutMs) {
        // One beep for on, two for off.
        DWORD before = captureFlags3.Get();
        captureFlags3.SetTo(CF3_DATE_FOLDERS, (before & CF3_DATE_FOLDERS) == 0);
        MessageBeep(BEEP_SIMPLE);
        if (before & CF3_DATE_FOLDERS) MessageBeep(BEEP_SIMPLE);
        UpdateSaveFolder(FALSE);
    }
    dateKeyMarks &= ~mark;
}

int CCameraApp::OnKeyDown(UINT key)
{
    DWORD state = runState.Get();
    if (key == VK_RETURN) {
        if (state & RUN_PREVIEW)
            OnCommand(IDM_SHUTTER, 0, 0);
        else if (state & RUN_RECORDING)
            OnCommand(IDM_STOP_RECORDING, 0, 0);
        else
            MessageBeep(BEEP_SIMPLE);
        return 0;
    }
    if (!IsMainWindowKey(key)) return 1;
    if (state & kBusyStates) return 0;
    if (state & RUN_ADJUST) {
        if (IsArrow(key)) AdjustKey(key);
        return 0;
    }

    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        if (static_cast<LONG>(captureFlags.GetField(CF_TYPE)) == CAPTURE_FRAME_PHOTO) StepFrame(key);
        return 0;
    case VK_UP:
    case VK_DOWN:
        if (state & RUN_PREVIEW) {
            if (UpdateZoomOsd(1, key == VK_UP ? 1 : -1))
                RestartPreview(TRUE, TRUE);
            else
                FlushInputMessages(mainWindow, TRUE);
        }
        return 0;
    case '0':
    case '8':
        DateFolderKey(key, TRUE);
        return 0;
    case '1':
        if (!RequestAllows(kMayChangeProfile))
            MessageBeep(BEEP_SIMPLE);
        else
            OnCommand(IDM_NEXT_PROFILE, 1, 0);
        return 0;
    case '2':
        if (!RequestAllows(kMayChangeSize)) {
            MessageBeep(BEEP_SIMPLE);
        } else if (captureCaps & kCapsSizes) {
            drawSuspended = 1;
            prefs.zoomLevel = 1;
            UpdateSizeOsd(1);
            if (!runState.Test(RUN_SERVICE)) SaveSettings();
            RestartPreview(TRUE, TRUE);
        }
        return 0;
    case '4':
        if (!RequestAllows(kMayChangeStorage))
            MessageBeep(BEEP_SIMPLE);
        else
            ToggleStorage();
        return 0;
    case '5':
        UpdateFlashOsd(TRUE);
        return 0;
    case '6':
        if (captureCaps & kCapsSelfTimer) {
            UpdateSelfTimerOsd(1);
        } else if (captureCaps & CAPS_VIDEO_KIND) {
            UpdateAudioOsd(TRUE);
            UpdateAvailableOsd();
            if (!runState.Test(RUN_SERVICE)) SaveSettings();
        }
        return 0;
    default:   // VK_F8, VK_F9
        GalleryKey(key);
        return 0;
    }
}

int CCameraApp::OnKeyUp(UINT key)
{
    switch (key) {
    case '0':
    case '8':
        DateFolderKey(key, FALSE);
        return 0;
    case VK_F18:
        // The power key: no frame is drawn any more (until the next activation).
        captureFlags3.Set(CF3_NO_FRAME_DRAW);
        return 0;
    default:
        return 1;
    }
}
