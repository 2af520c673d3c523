// Test hook: make thread starts fail, as when the host cannot start another
// thread, so that the error paths of the programs that start workers run.
#pragma once

#include "handset/types.h"

namespace handset::test {

// The next count CreateThread calls, on any thread, fail with
// ERROR_NOT_ENOUGH_MEMORY and start nothing (0 cancels).
HANDSET_API void FailNextThreadStarts(DWORD count);

} // namespace handset::test
