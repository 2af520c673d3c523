// The camera program's allocation for the engine: the program's global
// operator new, which raises the program's own 46040 (codes 0) itself. A
// buffer the engine finds too large to hold raises that same error.
#include <new>

#include "foundation/allocation.h"
#include "imagedecode/decode_error.h"

namespace pixread {

void RaiseAllocationFailure(const AllocationSite &) { RaiseOutOfMemory(); }

void *AllocateDecodeBlock(std::uint64_t bytes, const AllocationSite &site)
{
    if (bytes > kLargestDecodeBlock || test::ConsumeAllocationFailureAt(site))
        RaiseAllocationFailure(site);
    return ::operator new(bytes ? static_cast<std::size_t>(bytes) : 1);
}

void FreeDecodeBlock(void *block) noexcept { ::operator delete(block); }

void *AllocateObjectStorage(std::size_t bytes, const AllocationSite &site)
{
    if (test::ConsumeAllocationFailureAt(site))
        RaiseAllocationFailure(site);
    return ::operator new(bytes);
}

void *AllocateArrayStorage(std::size_t bytes, const AllocationSite &site)
{
    if (test::ConsumeAllocationFailureAt(site))
        RaiseAllocationFailure(site);
    return ::operator new[](bytes);
}

} // namespace pixread
