// What the class library takes from the module it is compiled into: the
// foundation's allocation (raises 46040, never returns NULL) and the instance
// that string ids load from. Internal to the class library.
#pragma once

#include "foundation/allocation.h"
#include "foundation/module_object.h"
#include "handset/types.h"

namespace classlib {

// An index outside an array or a string: a fault in the caller. Logs the call
// and ends the program.
[[noreturn]] void IndexFault(const char *call, long long index, long long count);

} // namespace classlib
