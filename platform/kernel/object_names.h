// Names of events and mutexes: one name space within the process; a
// device-wide name (mutexes) also exists for the other programs of the device.
#pragma once

#include <functional>
#include <memory>

#include "handset/types.h"
#include "kernel_object.h"

namespace handset::kernel {

// Creates an object, or finds the live one of that name. With a name:
// when an object of that name lives and `sameKind` accepts it, returns a new
// handle to it with ERROR_ALREADY_EXISTS; a live object of another kind fails
// with ERROR_INVALID_HANDLE; otherwise `make` makes the object, which takes
// the name. Without a name it simply makes one. Last error ERROR_SUCCESS for
// a new object; NULL on failure. A device-wide name made here also reports
// ERROR_ALREADY_EXISTS when another program of the device holds it, and is
// given back when the object goes.
enum class NameScope { Process, Device };
HANDLE CreateNamedObject(LPCWSTR name, const std::function<bool(const KernelObject &)> &sameKind,
                         const std::function<std::shared_ptr<KernelObject>()> &make,
                         NameScope scope = NameScope::Process);

} // namespace handset::kernel
