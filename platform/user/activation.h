// Focus, activation and the foreground inside the window system.
#pragma once

#include <memory>

#include "wm_state.h"

namespace handset::user {

// Makes a top-level window of this program the foreground window and its
// thread's active window: the new foreground is recorded first, then the old
// window gets WM_NCACTIVATE(FALSE) and WM_ACTIVATE(WA_INACTIVE), the new one
// WM_NCACTIVATE(TRUE) and WM_ACTIVATE(WA_ACTIVE), each on its own thread and
// in its own program. raise brings it (with its owner group) to the top.
// Lock NOT held.
void ActivateWindow(const std::shared_ptr<Window> &window, bool raise);

// A window that hides or goes: when it or a window inside it is active or
// holds the focus, activation moves on (its owner, else the next visible and
// enabled top-level window of the program, else the next program in front).
// Lock NOT held.
void MoveActivationAway(const std::shared_ptr<Window> &leaving);

// The steps another program asks for: deactivate our old foreground window
// (next is the window coming to front), or bring ours to front.
void DeactivateForOtherProgram(std::uint32_t old, std::uint32_t next);
void ForegroundForOtherProgram(std::uint32_t window, bool withOwned);

// Where key input goes: the focus window of the foreground window's thread,
// its active window when nothing has focus. Null when the foreground is not
// one of ours. Lock held.
std::shared_ptr<Window> KeyTargetLocked();

} // namespace handset::user
