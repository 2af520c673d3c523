// Camlink: access to the camera stream driver "CAM1:" for the camera program.
// Six plain exports with static state (one set per process) and one worker
// thread that hands each frame to the stream's callback.
#pragma once

#include "handset/module.h"
#include "handset/types.h"

// Receives one frame on Camlink's worker thread: the first byte of the frame
// in driver memory (packed YUV 4:2:2, crop width x crop height pixels), its
// size in bytes, and a word owned by the worker where the callee may note
// whether it used the frame (Camlink never reads it).
using FRAMECALLBACK = void (*)(BYTE *frame, DWORD frameBytes, DWORD *handled);

#define STREAM_PREVIEW 2
#define STREAM_STILL_FLASH 3
#define STREAM_STILL 4
#define STREAM_VIDEO_LIGHT 5
#define STREAM_VIDEO 6

#define CAMPROP_FLICKER 1
#define CAMPROP_SELECT2 2
#define CAMPROP_LEVEL5 5
#define CAMPROP_LEVEL6 6
#define CAMPROP_LEVEL7 7
#define CAMPROP_LEVEL8 8
#define CAMPROP_SELECT10 10

// The stream record as callers fill it. It never leaves the process, so the
// callback is a native pointer; Camlink hands the driver its 76-byte form.
struct STREAMCONFIG {
    BYTE kind;             // STREAM_*
    DWORD width;           // sensor mode: 1280x1024, 640x480, 320x240, 160x120, 352x288, 176x144, 128x96
    DWORD height;
    LONG cropLeft;         // crop window in sensor pixels, bounds inclusive
    LONG cropTop;
    LONG cropRight;
    LONG cropBottom;
    BYTE hasPreviewRect;
    RECT previewRect;      // right and bottom exclusive
    BYTE driverParam0;
    BYTE driverParam1;
    BYTE driverParam2;
    BYTE reserved51;
    FRAMECALLBACK callback;
    BYTE outputMode;       // 2 with the window below, 0 with an all-zero window
    LONG outputLeft;
    LONG outputTop;
    LONG outputRight;
    LONG outputBottom;
};

#define CAMLINK_API extern "C" HANDSET_EXPORT

// Opens the camera, starts the worker, readies the driver. *status 0 on
// success, 1 on failure (nothing is left open then). While the camera is
// already open it refuses and changes nothing.
CAMLINK_API BOOL Camera_Init(DWORD *status);
// Starts a stream; refused while one runs.
CAMLINK_API BOOL Camera_Begin(const STREAMCONFIG *config);
// Parks the worker (waits up to 1000 ms) and stops the stream.
CAMLINK_API BOOL Camera_End();
// Ends the worker (waits until it has left), closes the driver.
CAMLINK_API BOOL Camera_Deinit();
CAMLINK_API BOOL Camera_GetProperty(DWORD id, DWORD *value);
CAMLINK_API BOOL Camera_SetProperty(DWORD id, DWORD value);
