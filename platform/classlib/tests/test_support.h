// The module around the class library in its tests: an allocation that counts
// its live blocks and can be made to fail, and the strings of a small table.
#pragma once

#include <cstddef>

namespace classlib_test {

// Raised by the test allocation where the module's raises 46040.
struct AllocationFailed {};

// Blocks allocated and not yet freed.
long LiveBlocks();
// The next count allocations fail.
void FailNextAllocations(int count);

// Ids of the test's string table.
constexpr unsigned kShortText = 100;  // "Shutter"
constexpr unsigned kLongText = 101;   // 1000 characters, 'a' to 'z' repeated
constexpr unsigned kEmptyText = 102;  // present, but empty
constexpr unsigned kMissingText = 103;

} // namespace classlib_test
