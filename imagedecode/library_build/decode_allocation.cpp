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

bool Refused(const AllocationSite &site)
{
    return test::ConsumeAllocationFailureAt(site) || handset::test::ConsumeAllocationFailure();
}

} // namespace

void RaiseAllocationFailure(const AllocationSite &site)
{
    RaiseDecodeError(IDS_ERR_OUT_OF_MEMORY, site.component, site.place, site.step);
}

void *AllocateDecodeBlock(std::uint64_t bytes, const AllocationSite &site)
{
    if (bytes > kLargestDecodeBlock || Refused(site))
        RaiseAllocationFailure(site);
    void *block = std::malloc(bytes ? static_cast<std::size_t>(bytes) : 1);
    if (!block)
        RaiseAllocationFailure(site);
    return block;
}

void FreeDecodeBlock(void *block) noexcept { std::free(block); }

void *AllocateObjectStorage(std::size_t bytes, const AllocationSite &site)
{
    void *storage = Refused(site) ? nullptr : ::operator new(bytes, kNoThrow);
    if (!storage)
        RaiseAllocationFailure(site);
    return storage;
}

void *AllocateArrayStorage(std::size_t bytes, const AllocationSite &site)
{
    void *storage = Refused(site) ? nullptr : ::operator new[](bytes, kNoThrow);
    if (!storage)
        RaiseAllocationFailure(site);
    return storage;
}

} // namespace pixread
