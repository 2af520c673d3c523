// The main window's commands: menu items, soft keys and the commands that
// keys, timers and other programs run. The filter decides first; a refused
// command does nothing and gives 0, an unknown one gives 1.
#include "camera/app/app_messages.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"

namespace {

// Zoom levels of the zoom commands: the factors 1, 2, 3, 4 and 8.
BYTE ZoomLevelOf(UINT id)
{
    // The level is 1 + 5 * (factor - 1), so 3x gives 11 and 8x gives 36; 8x has no case of its own
    // and takes the default.
    switch (id) {
    case IDM_ZOOM_1X: return 1;
    case IDM_ZOOM_2X: return 6;
    case IDM_ZOOM_3X: return 11;
    case IDM_ZOOM_4X: return 16;
    default: return 36;
    }
}

} // namespace

// Outside a capture-service request everything is allowed and the options are not consulted;
// during one, the given bit must be set in them.
BOOL CCameraApp::RequestAllows(DWORD optionBit) const
{
    return !runState.Test(RUN_SERVICE) || (serviceRequest.options & optionBit) != 0;
}

// GetForegroundWindow can return NULL, so without the first test a window not yet created would
// count as being in front.
BOOL CCameraApp::InFront() const { return mainWindow != nullptr && GetForegroundWindow() == mainWindow; }

// A choice is stored as a single bit: 2046 gives 1 and 2051 gives 32, the latter leaving the
// sub-choice as it was.
void CCameraApp::PictureCommand(UINT id)
{
    StopStream();
    // UpdateWindow paints pending areas at once instead of waiting for the message queue, so
    // window and menu bar are current before the camera work below.
    UpdateWindow(mainWindow);
    if (HWND bar = SHFindMenuBar(mainWindow)) UpdateWindow(bar);
    if (id <= IDM_CHOICE_LAST) {
        prefs.choice = static_cast<BYTE>(1u << (id - IDM_CHOICE_FIRST));
    } else {
        // Sub-choices belong to choice 32, so both fields are set together: 2053 gives sub-choice
        // 2, 2054 gives 4, 2055 gives 8.
        prefs.choice = 32;
        prefs.subChoice = static_cast<BYTE>(2u << (id - IDM_SUBCHOICE_FIRST));
    }
    ApplyCameraProperties(4);
    // During a request the new choice applies to the preview but is not written to the settings
    // here.
    if (!runState.Test(RUN_SERVICE)) SaveSettings();
    RestartPreview(TRUE, TRUE);
}

void CCameraApp::ZoomCommand(UINT id)
{
    if (!runState.Test(RUN_PREVIEW)) return;
    BYTE before = prefs.zoomLevel;
    prefs.zoomLevel = ZoomLevelOf(id);
    // A level the present size does not allow falls back to its minimum here.
    UpdateZoomOsd(0, 0);
    // Compared only after UpdateZoomOsd, which may have replaced the level: a refused 8x that
    // falls back to the level already in use neither saves nor restarts the preview.
    if (prefs.zoomLevel == before) return;
    if (!runState.Test(RUN_SERVICE)) SaveSettings();
    RestartPreview(TRUE, TRUE);
}

int CCameraApp::OnCommand(UINT id, UINT code, LPARAM lParam)
{
    (void)lParam;
    if (!CommandAllowed(id)) return 0;
    switch (id) {
    case IDM_DONE:
    case IDM_CANCEL:
        // The adjust mode comes first, so within a request these commands leave that mode and the
        // request goes on; given again, they end the request, Done and Cancel alike marking it
        // cancelled.
        if (runState.Test(RUN_ADJUST)) {
            LeaveAdjustMode(id == IDM_CANCEL);
        } else if (runState.Test(RUN_SERVICE)) {
            serviceCancelled = TRUE;
            EndServiceSession(1);
        }
        UpdateMenuBar();
        return 0;
    case IDM_NEXT_PROFILE:
    case IDM_PHOTO:
    case IDM_VIDEO:
    case IDM_TYPE_2:
    case IDM_FRAME_PHOTO:
    case IDM_TYPE_4:
    case IDM_FIXED_PHOTO:
    case IDM_MESSAGING_VIDEO:
        return ProfileCommand(id, code);
    case IDM_PROFILE_SETTINGS:
        ShowOptions(4);
        return 0;
    case IDM_SETTINGS:
        ShowOptions(-1);
        return 0;
    case IDM_SHUTTER:
        Shutter();
        return 0;
    case IDM_STOP_RECORDING:
        // The filter also passes this command while only the preview runs, so the state is tested
        // again here.
        if (runState.Test(RUN_RECORDING)) StopRecordingCommand();
        return 0;
    case IDM_GALLERY_LAST:
        GalleryKey(VK_F9);
        return 0;
    case IDM_GALLERY_FOLDER:
        GalleryKey(VK_F8);
        return 0;
    case IDM_RESET_PHOTO_COUNTER:
        prefs.photoCounter = 1;
        return 0;
    case IDM_RESET_CLIP_COUNTER:
        prefs.clipCounter = 1;
        return 0;
    case IDM_ADJUST:
        if (runState.Test(RUN_PREVIEW)) {
            // With RUN_ADJUST set beside RUN_PREVIEW the filter refuses another IDM_ADJUST, so a
            // repeated command cannot overwrite the backup taken next.
            runState.Set(RUN_ADJUST);
            BackupProperties();
            RestartPreview(TRUE, TRUE);
            ShowAdjustOsd(4);
        } else {
            MessageBeep(BEEP_SIMPLE);
        }
        return 0;
    case IDM_ADJUST_RESET:
        if (runState.Test(RUN_ADJUST))
            ResetAdjustProperties();
        else
            MessageBeep(BEEP_SIMPLE);
        return 0;
    case IDM_CANCEL_SELFTIMER:
        if (runState.Test(RUN_SELFTIMER)) {
            KillTimer(mainWindow, TIMER_SELFTIMER);
            // Until this bit is cleared, the filter lets nothing but this cancel through while
            // previewing.
            runState.Clear(RUN_SELFTIMER);
            // A null sound name stops the sound that is still playing.
            PlaySoundW(nullptr, nullptr, 0);
            selfTimerRemaining = 0;
            UpdateSelfTimerOsd(0);
            RedrawIndicatorBands();
            UpdateMenuBar();
        }
        return 0;
    case IDM_FLASH_ON:
    case IDM_FLASH_OFF:
        if (captureFlags.Test(CF_FLASH)) {
            SetSelection(SEL_FLASH_MODE, id == IDM_FLASH_ON ? 1 : 0);
            UpdateFlashOsd(FALSE);
        }
        return 0;
    case IDM_CHOOSE_FRAME: {
        // A request must not end when the chooser takes the activation.
        BOOL service = runState.Test(RUN_SERVICE);
        DWORD options = captureFlags.GetField(CF_OPTIONS);
        if (service) captureFlags.SetField(CF_OPTIONS, 1);
        ShowFrameChooser();
        // Without this the override would outlast the chooser and replace the request's own
        // options.
        if (service) captureFlags.SetField(CF_OPTIONS, options);
        return 0;
    }
    case IDM_ZOOM_1X:
    case IDM_ZOOM_2X:
    case IDM_ZOOM_3X:
    case IDM_ZOOM_4X:
    case IDM_ZOOM_8X:
        ZoomCommand(id);
        return 0;
    default:
        // The choices 2046..2051 and the sub-choices 2053..2055 (2052 is none).
        if (id >= IDM_CHOICE_FIRST && id <= IDM_SUBCHOICE_LAST && id != IDM_CHOICE_LAST + 1) {
            PictureCommand(id);
            return 0;
        }
        if (id >= IDM_PROFILE_FIRST && id <= IDM_PROFILE_LAST) {
            // The profile index counts from zero, so IDM_PROFILE_FIRST selects profile 0.
            SwitchProfile(code, static_cast<int>(id - IDM_PROFILE_FIRST));
            return 0;
        }
        return 1;
    }
}
