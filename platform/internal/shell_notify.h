// Where the rest of the layer tells the shell what changed, so that it can
// post WM_FILECHANGEINFO to the registered windows of every program.
#pragma once

#include <string>

#include "handset/types.h"

namespace handset::shell {

// From the file calls, after a change succeeded and with none of their locks
// held (it may read the item's attributes): eventId one SHCNE_* value, items
// handset paths in their stored spelling without a trailing "\".
void NotifyFileChange(LONG eventId, const std::u16string &item1, const std::u16string &item2 = {});

// From the device, once, in the program that put the card in or pulled it:
// SHCNE_MEDIAINSERTED and SHCNE_DRIVEADD, or SHCNE_MEDIAREMOVED and
// SHCNE_DRIVEREMOVED, for "\Storage Card", to every program.
void NotifyCardChange(bool inserted);

// From the program channel, on its thread: an event another program sent for
// a window of this one. Never blocks.
void ReceiveFromOtherProgram(const std::string &payload);

// From the window system, for each posted message it drops undelivered (its
// window is gone): frees what a WM_FILECHANGEINFO carries. Takes only the
// shell's own lock.
void ReleaseDroppedMessage(UINT message, WPARAM wParam, LPARAM lParam);

} // namespace handset::shell
