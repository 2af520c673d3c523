// The simulated screen as one program sees it: the layout fixed when the
// device was made, the program's own RGB565 frame buffer (a memory-mapped
// file under ".handset" that the launcher, the desktop window and
// screenshots read), and the parts the layer paints itself where no window
// covers the screen: the title bar, the bare desktop and the soft-key area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal/region.h"

namespace handset::user {

struct ScreenLayout {
    int width = 176;
    int height = 220;
    int titleHeight = 20;     // the title bar across the top
    int softKeyHeight = 20;   // the soft-key area across the bottom
    RECT WorkArea() const { return RECT{0, titleHeight, width, height - softKeyHeight}; }
};

// The layout of the device (176x220 unless the device says 240x320); fixed
// from the first use until the window system is reset.
const ScreenLayout &Layout();
ScreenLayout LayoutFor(int width, int height);

// The program's frame buffer: width x height pixels, rows top-down, stride
// width x 2 bytes. Made on first use.
std::uint16_t *FrameBuffer();
// The host file behind it (empty without a device).
std::string FrameBufferFile();

// Paints the layer's own parts inside region (screen coordinates) wherever
// no window of this program covers them now. Lock NOT held.
void PaintDesktop(const Region &region);
// Repaints the title bar (its uncovered part). Lock NOT held.
void RepaintTitle();
// The screen with no program in front: bare desktop, an empty title bar,
// the soft-key area. Lock NOT held.
std::vector<std::uint16_t> BareScreen();

// Registers the screen and window targets with the drawing area (once).
void ConnectScreen();

// Forgets the layout and the frame buffer (tests that switch devices).
void ResetScreen();

} // namespace handset::user
