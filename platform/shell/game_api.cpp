// The Game API over the program's frame buffer: GXBeginDraw hands out what
// the raw frame-buffer escape hands out, so both kinds of direct drawing meet
// the same pixels.
#include <mutex>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/gdi.h"
#include "handset/gx.h"
#include "handset/kernel.h"
#include "test_switches.h"

namespace {

// The mutex guards both fields. open is kept apart from window because GXOpenDisplay accepts a
// null window, so null cannot stand for closed.
struct Display {
    std::mutex mutex;
    bool open = false;
    HWND window = nullptr;
};

Display &TheDisplay()
{
    // Never deleted, so a call made during static destruction still finds a live mutex.
    static auto *display = new Display;
    return *display;
}

// The frame buffer as the escape reports it on the window's DC (the screen's
// with NULL).
bool FrameBufferOf(HWND window, RawFrameBufferInfo *info)
{
    HDC dc = GetDC(window);
    if (!dc) return false;
    int result = ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, static_cast<int>(sizeof *info), reinterpret_cast<LPSTR>(info));
    // Released before the result is judged, so success and failure both give the DC back.
    ReleaseDC(window, dc);
    return result > 0 && info->pFramePointer;
}

} // namespace

// flags 0 only.
int GXOpenDisplay(HWND window, DWORD flags)
{
    handset::shell::RecordGameApiCall("GXOpenDisplay");
    if (flags != 0) HANDSET_UNSUPPORTED("GXOpenDisplay", "flags other than 0", ERROR_INVALID_PARAMETER, 0);
    if (handset::shell::GameApiOpenFails()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    Display &display = TheDisplay();
    std::lock_guard lock(display.mutex);
    // Opens are not counted: a second one just replaces the window, and a single GXCloseDisplay
    // ends them all.
    display.open = true;
    display.window = window;
    return 1;
}

int GXCloseDisplay()
{
    handset::shell::RecordGameApiCall("GXCloseDisplay");
    Display &display = TheDisplay();
    std::lock_guard lock(display.mutex);
    display.open = false;
    display.window = nullptr;
    return 1;
}

// Only between GXOpenDisplay and GXCloseDisplay.
void *GXBeginDraw()
{
    handset::shell::RecordGameApiCall("GXBeginDraw");
    HWND window;
    {
        // The lock is held only to copy the window out; the DC and escape calls in FrameBufferOf
        // run without it.
        Display &display = TheDisplay();
        std::lock_guard lock(display.mutex);
        if (!display.open)
            HANDSET_UNSUPPORTED("GXBeginDraw", "no display open", ERROR_INVALID_PARAMETER, nullptr);
        window = display.window;
    }
    RawFrameBufferInfo info{};
    if (!FrameBufferOf(window, &info)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return info.pFramePointer;
}

int GXEndDraw()
{
    handset::shell::RecordGameApiCall("GXEndDraw");
    return 1;
}

GXDisplayProperties GXGetDisplayProperties()
{
    handset::shell::RecordGameApiCall("GXGetDisplayProperties");
    GXDisplayProperties properties{};
    RawFrameBufferInfo info{};
    // Needs no open display, as it asks for the screen's DC. Without a frame buffer the caller
    // gets all zeros.
    if (!FrameBufferOf(nullptr, &info)) return properties;
    properties.cxWidth = static_cast<DWORD>(info.cxPixels);
    properties.cyHeight = static_cast<DWORD>(info.cyPixels);
    properties.cbxPitch = 2;
    // Two bytes for each 16-bit pixel, rows without padding: a width of 240 gives 480.
    properties.cbyPitch = static_cast<LONG>(info.cxPixels * 2);
    properties.cBPP = 16;
    properties.ffFormat = kfDirect565;
    return properties;
}

int GXSuspend()
{
    // Leaves the Display state alone, so GXBeginDraw works the same between this and GXResume.
    handset::shell::RecordGameApiCall("GXSuspend");
    return 1;
}

int GXResume()
{
    handset::shell::RecordGameApiCall("GXResume");
    return 1;
}
