// The device's screen in a desktop window (SDL2), scaled up, with the keypad
// on the keyboard: F1 and F2 the soft keys, the arrows, Enter the action key,
// 0-9, '*', '#', Backspace or Esc for Back, F12 for power. Redrawn when the
// screen changes, at most 60 times a second.
#pragma once

#include "handset/types.h"

namespace handset_tool {

// Shows the screen until the window is closed (then sends WM_CLOSE to the
// device's windows and ends its programs) or the program ends. Returns false
// when no window can be opened.
bool RunDesktopWindow(int scale, DWORD program);

} // namespace handset_tool
