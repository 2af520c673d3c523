// Local memory: one heap for LocalAlloc, LocalFree and GlobalFree, as on the
// handset. Live blocks are tracked so that a bad or second free is refused
// instead of corrupting the heap.
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/test/memory.h"

namespace {

struct Heap {
    std::mutex lock;
    std::unordered_set<void *> blocks;
};

Heap &TheHeap()
{
    static Heap *heap = new Heap;
    return *heap;
}

HLOCAL Free(const char *call, HLOCAL block)
{
    if (!block) return NULL;
    Heap &heap = TheHeap();
    {
        std::lock_guard lock(heap.lock);
        if (heap.blocks.erase(block) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            handset::ReportUnsupported(call, "a block that is not a live LocalAlloc block");
            return block;
        }
    }
    std::free(block);
    return NULL;
}

} // namespace

// Honours: LMEM_FIXED and LPTR (fixed, zero-filled).
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    if (flags & ~LPTR) HANDSET_UNSUPPORTED("LocalAlloc", "flags other than LMEM_FIXED and LPTR", ERROR_INVALID_PARAMETER, NULL);
    if (handset::test::ConsumeAllocationFailure()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    // A zero-byte block is still a distinct live block.
    const SIZE_T size = bytes ? bytes : 1;
    void *block = (flags & LMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.lock);
    heap.blocks.insert(block);
    return block;
}

HLOCAL LocalFree(HLOCAL block) { return Free("LocalFree", block); }

HGLOBAL GlobalFree(HGLOBAL block) { return Free("GlobalFree", block); }
