// How the window system gives DCs onto windows and the screen.
//
// A DC draws into a Surface. A memory DC's surface is its selected bitmap. A
// window or screen DC asks its DcTarget, once per drawing call and with the
// screen lock held, for a TargetView: the surface (the program's RGB565 frame
// buffer), where the DC's (0,0) lies on it, and the rectangles it may draw
// into (the window's visible region, less whatever BeginPaint leaves out).
// So a DC kept for a window's life follows its visible region.
//
// The window system:
//  - registers SetWindowTargetSource: GetDC(hwnd) asks it for the window's
//    target (null: GetDC fails with ERROR_INVALID_WINDOW_HANDLE);
//  - registers SetScreenTarget: GetDC(NULL) and the frame-buffer escapes;
//  - makes BeginPaint's DC with CreateTargetDc over a target that adds the
//    update region, and ends it with DeleteTargetDc;
//  - holds ScreenMutex() while it changes what a view returns (moving,
//    hiding, destroying windows, swapping frame buffers).
// View() runs with the screen lock held and must not draw through GDI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "handset/types.h"

namespace handset::gdi {

enum class PixelFormat : std::uint8_t { Indexed8, Rgb555, Rgb565, Bgr888 };

// Pixels: top points at the first byte of the top row, pitch is the signed
// distance in bytes from one row to the next (negative for bottom-up rows).
struct Surface {
    BYTE *top = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t pitch = 0;
    PixelFormat format = PixelFormat::Rgb565;

    BYTE *Row(int y) const { return top + static_cast<std::ptrdiff_t>(y) * pitch; }
};

struct TargetView {
    Surface surface;
    POINT origin{};              // surface position of the DC's (0,0)
    std::vector<RECT> visible;   // surface coordinates, disjoint; empty: draws nothing
    bool frameBuffer = false;    // the escapes may hand this surface out
};

class DcTarget {
public:
    virtual ~DcTarget() = default;
    // False when the target is gone (a destroyed window): the call draws nothing.
    virtual bool View(TargetView &view) = 0;
};

// Held around every window and screen DC operation.
std::recursive_mutex &ScreenMutex();

using WindowTargetSource = std::function<std::shared_ptr<DcTarget>(HWND)>;
void SetWindowTargetSource(WindowTargetSource source);
void SetScreenTarget(std::shared_ptr<DcTarget> screen);

// A DC over a target (fresh state); window is what ReleaseDC compares, NULL
// for the screen.
HDC CreateTargetDc(std::shared_ptr<DcTarget> target, HWND window);
// Ends a DC made by CreateTargetDc (ReleaseDC, EndPaint).
bool DeleteTargetDc(HDC dc);

// The pixels of a bitmap (icons, resources drawn by the window system);
// false for anything else.
bool GetBitmapSurface(HBITMAP bitmap, Surface &surface);

} // namespace handset::gdi
