// The bits and fields of the application's state words, the capture types
// and the capability words of each capture type.
#pragma once

#include "camera/app/state_word.h"
#include "handset/types.h"

// ---- runState: one of the four stream bits at a time; adjust and the
// self-timer only together with the preview.
constexpr DWORD RUN_IDLE = 0x1;                   // camera idle, no stream
constexpr DWORD RUN_PREVIEW = 0x2;                // preview streaming
constexpr DWORD RUN_ADJUST = 0x4;                 // property adjust mode
constexpr DWORD RUN_RECORDING = 0x8;              // a clip is being recorded
constexpr DWORD RUN_STILL = 0x10;                 // a still capture runs or its save is pending
constexpr DWORD RUN_SELFTIMER = 0x20;             // the self-timer counts down
constexpr DWORD RUN_SERVICE = 0x200;              // a capture-service request runs
constexpr DWORD RUN_GAPI_RESUME = 0x20000000;     // the display's resume is pending
constexpr DWORD RUN_DEFERRED_SWITCH = 0x40000000; // a profile switch waits for the frame callback
constexpr DWORD RUN_RENDERING = 0x80000000;       // a frame is being drawn

// ---- captureFlags
constexpr DWORD CF_DEVICE_OPEN = 1u << 0;         // the camera driver is open
constexpr BitField CF_TYPE{5, 3};                 // capture type of the current profile (CAPTURE_*)
constexpr DWORD CF_GAPI = 1u << 8;                // frames go through the game display interface
constexpr DWORD CF_FATAL_SHOWN = 1u << 9;         // a fatal message was shown; the next activation closes
constexpr DWORD CF_DISK_FREE = 1u << 10;          // the free-space estimate comes from the disk
constexpr BitField CF_STILL_KIND{11, 4};          // kind of the still data (2 = raw frame)
constexpr BitField CF_FRAME_SHOT{15, 2};          // state of a frame-overlay shot
constexpr DWORD CF_FIRST_FRAME = 1u << 18;        // the first frame of the stream arrived
constexpr DWORD CF_TIMER_BEEP = 1u << 19;         // the self-timer beep is due
constexpr DWORD CF_OSD_FAILED = 1u << 20;         // painting the on-screen display failed
constexpr BitField CF_OPTIONS{21, 4};             // which options list or page is open
constexpr DWORD CF_FLASH = 1u << 25;              // a flash light is present
constexpr DWORD CF_SAME_NAME = 1u << 26;          // every capture is saved under one fixed name
constexpr DWORD CF_FRAME_PROFILE = 1u << 29;      // some enabled profile is a frame-photo profile
constexpr DWORD CF_IMG_COUNTER = 1u << 30;        // the photo counter is shown
constexpr DWORD CF_VDO_COUNTER = 1u << 31;        // the clip counter is shown

// ---- captureFlags2
constexpr DWORD CF2_QUESTION = 1u << 0;           // a question box is open (or a review while its save runs)
constexpr BitField CF2_MAX_PHOTO_SIZE{1, 4};      // the largest photo size index memory allows
constexpr DWORD CF2_REVIEW_DIB = 1u << 5;         // the review bitmap exists
constexpr BitField CF2_STILL_FORMAT{6, 16};       // format of the still buffer
constexpr DWORD CF2_KEY_DELAY = 1u << 22;         // the shutter waits for the key delay
constexpr BitField CF2_LAYOUT{23, 2};             // 0 = 176 x 220, 1 = 240 x 320
constexpr BitField CF2_PREVIEW_TOP{25, 6};        // top of the preview on the screen
constexpr DWORD CF2_ZOOM_FINE = 1u << 31;         // the zoom moves in steps of 0.2

// ---- captureFlags3
constexpr DWORD CF3_DATE_FOLDERS = 1u << 0;       // one folder per day
constexpr DWORD CF3_NO_FRAME_DRAW = 1u << 1;      // frames are not drawn

// ---- Capture types (CF_TYPE and the profiles' type)
constexpr LONG CAPTURE_PHOTO = 0;
constexpr LONG CAPTURE_VIDEO = 1;
constexpr LONG CAPTURE_FRAME_PHOTO = 3;
constexpr LONG CAPTURE_FIXED_PHOTO = 5;

// ---- captureCaps: what each capture type offers
constexpr DWORD CAPS_PHOTO = 0x1E1;
constexpr DWORD CAPS_VIDEO = 0x162;
constexpr DWORD CAPS_FRAME_PHOTO = 0x121;
constexpr DWORD CAPS_FIXED_PHOTO = 0x21;
constexpr DWORD CAPS_PHOTO_KIND = 1u << 0;        // the type takes photos
constexpr DWORD CAPS_VIDEO_KIND = 1u << 1;        // the type records clips
