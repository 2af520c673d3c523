// Pixread's allocation: every block is checked, and a failure raises 46040
// with the codes of the site that asked.
#include <cstdlib>
#include <new>

#include "handset/test/memory.h"
#include "imagedecode/decode_error.h"

namespace pixread {

namespace {

// Our own tag object: naming std::nothrow would copy that library datum into
// every executable the engine is compiled into.
constexpr std::nothrow_t kNoThrow{};

[[noreturn]] void RaiseOutOfMemoryAt(const AllocationSite &site)
{
    RaiseDecodeError(IDS_ERR_OUT_OF_MEMORY, site.component, site.place, site.step);
}

} // namespace

void *AllocateDecodeBlock(std::size_t bytes, const AllocationSite &site)
{
    void *block = handset::test::ConsumeAllocationFailure() ? nullptr : std::malloc(bytes ? bytes : 1);
    if (!block)
        RaiseOutOfMemoryAt(site);
    return block;
}

void FreeDecodeBlock(void *block) noexcept { std::free(block); }

void *AllocateObjectStorage(std::size_t bytes, const AllocationSite &site)
{
    void *storage = handset::test::ConsumeAllocationFailure() ? nullptr : ::operator new(bytes, kNoThrow);
    if (!storage)
        RaiseOutOfMemoryAt(site);
    return storage;
}

void *AllocateArrayStorage(std::size_t bytes, const AllocationSite &site)
{
    void *storage = handset::test::ConsumeAllocationFailure() ? nullptr : ::operator new[](bytes, kNoThrow);
    if (!storage)
        RaiseOutOfMemoryAt(site);
    return storage;
}

} // namespace pixread
