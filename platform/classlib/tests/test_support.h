// The test program is a module with classes, as Camdeck is: its own
// foundation, module object and string table.
#pragma once

#include <functional>

namespace classlib_test {

// Runs change with the module's next allocation failing; true when that
// raised the module's out-of-memory error (46040) and nothing else.
bool RaisesOutOfMemory(const std::function<void()> &change);

} // namespace classlib_test
