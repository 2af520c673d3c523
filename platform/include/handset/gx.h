// The Game API: direct drawing into the screen's frame buffer, the same
// memory the raw frame-buffer display escape hands out. (GXDeviceInfo and the
// kf* format flags are in gdi.h.)
#pragma once

#include "handset/gdi.h"
#include "handset/types.h"

#define GX_FULLSCREEN 0x01u

struct GXDisplayProperties {
    DWORD cxWidth;
    DWORD cyHeight;
    LONG cbxPitch;  // bytes from one pixel to the next
    LONG cbyPitch;  // bytes from one row to the next
    LONG cBPP;
    DWORD ffFormat; // kfDirect565
};
static_assert(sizeof(GXDisplayProperties) == 24);

// flags 0 only (the program's windows stay as they are). 1 on success.
HANDSET_API int GXOpenDisplay(HWND window, DWORD flags);
// 1; harmless when no display is open.
HANDSET_API int GXCloseDisplay();
// The frame buffer's first pixel while a display is open.
HANDSET_API void *GXBeginDraw();
HANDSET_API int GXEndDraw();
// The screen: 16 bits, RGB565, 2 bytes per pixel, width x 2 per row; all 0
// when there is no screen. Needs no open display.
HANDSET_API GXDisplayProperties GXGetDisplayProperties();
// 1 whether or not a display is open.
HANDSET_API int GXSuspend();
HANDSET_API int GXResume();
