// Test hooks of the drawing area: surfaces to draw on before the window
// system gives real ones, injected failures, refused escapes, and the PNG
// files of screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handset/types.h"

namespace handset::test {

// An RGB565 surface of the test's own (rows top-down, stride in bytes) seen
// through a window: origin is where the DC's (0,0) lies on the surface,
// visible the rectangles (surface coordinates) it may draw into; empty
// visible means the whole surface.
struct TestTarget {
    std::uint16_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    POINT origin{};
    std::vector<RECT> visible;
};

// GetDC(NULL) and the frame-buffer escapes use this surface while it is set
// (over the screen the window system gives). nullptr removes it.
HANDSET_API void SetTestScreen(const TestTarget *screen);
// GetDC(window) gives a DC on this target while it is set; a DC already
// taken follows later changes (as a window DC follows its visible region).
// nullptr removes it: the DC then draws nothing.
HANDSET_API void SetTestWindowTarget(HWND window, const TestTarget *target);

// The calls whose next uses a test can make fail.
enum class GdiCall { CreateDIBSection, CreateFontIndirectW, CreateCompatibleDC };
// The next `count` calls fail (NULL, ERROR_NOT_ENOUGH_MEMORY); 0 ends it.
HANDSET_API void FailNextGdiCalls(GdiCall call, int count);

// GETRAWFRAMEBUFFER or GETGXINFO answers 0 while refused.
HANDSET_API void RefuseEscape(int escape, bool refused);

// Live GDI objects (DCs, bitmaps, brushes, pens, fonts, palettes; not stock).
HANDSET_API int GdiObjectCount();

// Writes an 8-bit RGB PNG of an RGB565 picture (565 widened by bit
// replication). False with a reason on failure.
HANDSET_API bool SaveRgb565Png(const std::string &hostPath, const std::uint16_t *pixels, int width,
                               int height, int stride, std::string *error = nullptr);
// Reads a PNG as 8-bit R,G,B rows without padding.
HANDSET_API bool LoadPngRgb(const std::string &hostPath, std::vector<std::uint8_t> &rgb, int &width,
                            int &height, std::string *error = nullptr);

} // namespace handset::test
