// Names of kernel objects across the programs of one device: a named mutex
// exists for every program while some program holds a handle to it (a dead
// program's handles count as closed). The kernel's name space stays per
// process for waiting; this only answers whether the name exists elsewhere.
#pragma once

#include <string_view>

namespace handset::ipc {

// This program now holds an object of that name. True when another program
// of the device held the name already (CreateMutexW then reports
// ERROR_ALREADY_EXISTS).
bool HoldDeviceName(std::u16string_view name);
// This program's object of that name went (its last handle closed).
void ReleaseDeviceName(std::u16string_view name);
// Whether a live program other than this one holds the name.
bool DeviceNameHeldElsewhere(std::u16string_view name);

} // namespace handset::ipc
