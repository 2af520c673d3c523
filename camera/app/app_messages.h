// The main window's own messages and timers.
#pragma once

#include "handset/types.h"

// ---- Messages to the main window (posted unless said otherwise)
constexpr UINT WM_DIALOG_DEACTIVATED = 1324;  // a settings page or list lost activation
constexpr UINT WM_SERVICE_BEGIN = 1325;       // set up the capture-service request just stored
constexpr UINT WM_CAMERA_ACTIVATE = 1326;     // wParam: TRUE active, FALSE inactive
constexpr UINT WM_VIDEO_FRAME_READY = 1327;   // a video frame was copied for the recorder
constexpr UINT WM_STILL_SAVED = 1328;         // the still save thread is done
constexpr UINT WM_TASK_MANAGER = 1329;        // memory is short: bring up the task manager
constexpr UINT WM_RECORDER_ERROR = 1524;      // the recorder failed
constexpr UINT WM_RECORDER_LIMIT = 1525;      // the clip reached its limit

// ---- Timers of the main window
constexpr UINT_PTR TIMER_SELFTIMER = 120;      // self-timer tick, 50 ms
constexpr UINT_PTR TIMER_IDLE_CHECK = 121;     // idle reset and battery, 5000 ms
constexpr UINT_PTR TIMER_OSD_FAILED = 125;     // the on-screen display failed to paint
constexpr UINT_PTR TIMER_MENU_REDRAW = 126;    // 250 ms after a pop-up opened
constexpr UINT_PTR TIMER_GAPI_RESUME = 127;    // 200 ms after a pop-up opened; posted by the preview
constexpr UINT_PTR TIMER_DEFERRED_SWITCH = 129;// 25 ms; posted by the preview
constexpr UINT_PTR TIMER_REMOTE_START = 130;   // posted by the remote-shutter hand-over
constexpr UINT_PTR TIMER_ACTIVATION_CHECK = 131; // posted by the camera start
constexpr UINT_PTR TIMER_VOLUME_RESTORE = 132; // 480 ms after the shutter sound

constexpr UINT TIMER_SELFTIMER_MS = 50;
constexpr UINT TIMER_OSD_RETRY_MS = 125;
constexpr UINT TIMER_MENU_REDRAW_MS = 250;
constexpr UINT TIMER_GAPI_RESUME_MS = 200;
constexpr UINT TIMER_DEFERRED_SWITCH_MS = 25;

// A beep: the handset's simple beep.
constexpr UINT BEEP_SIMPLE = 0xFFFFFFFFu;
