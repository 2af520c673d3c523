// Handles to programs of the device (CreateProcessW, OpenProcess): kernel
// objects whose executable's handset path GetModuleFileNameW gives.
#pragma once

#include <string>

#include "handset/types.h"

namespace handset::ipc {

// True when handle is a process handle; *path is its executable's handset
// path then.
bool ProcessHandlePath(HANDLE handle, std::u16string *path);

// The handset path this program was started as (CreateProcessW or the
// launcher), empty when it was started otherwise.
std::u16string StartedAsPath();

} // namespace handset::ipc
