// The keypad: presses and releases become key messages for the focus window
// of the foreground window's thread (its active window when nothing has
// focus); a key held down repeats. A key filter in front of the focus window
// lets soft-key bars and menus take their keys.
#pragma once

#include <functional>

#include "wm_state.h"

namespace handset::user {

// Repeats of a held key: the first after this long, then at this interval.
constexpr ULONGLONG kKeyRepeatDelay = 500;
constexpr ULONGLONG kKeyRepeatInterval = 100;

// A key went down or up in this program's front window. False when no window
// of this program is in front (the key is dropped). Lock NOT held.
bool KeyToFrontWindow(UINT virtualKey, bool down);

// A filter sees each key message a thread takes from its input queue before
// the focus window does; it returns true when it took the message (it may also
// change the message's window). Runs on the retrieving thread, lock not held.
using KeyFilter = std::function<bool(MSG &message)>;
int AddKeyFilter(KeyFilter filter);
void RemoveKeyFilter(int id);

} // namespace handset::user
