// Test hook: make allocations fail. It reaches LocalAlloc, each module's own
// allocation and the executables' operator new, which ask
// ConsumeAllocationFailure before they allocate.
#pragma once

#include "handset/types.h"

namespace handset::test {

// The next count allocations fail, on whichever thread makes them (0 cancels).
HANDSET_API void FailNextAllocations(DWORD count);
// The next count allocations of the calling thread fail (0 cancels); other
// threads are not affected. Checked before the any-thread count.
HANDSET_API void FailNextAllocationsOnThisThread(DWORD count);
// Failures still to come: the calling thread's plus the any-thread count.
HANDSET_API DWORD PendingAllocationFailures();

// Asked by every allocation the hook reaches: true means "fail this one" and
// uses one pending failure. Allocates nothing; cheap when none is pending.
HANDSET_API bool ConsumeAllocationFailure();

} // namespace handset::test
