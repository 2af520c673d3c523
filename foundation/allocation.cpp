#include "foundation/allocation.h"

#include <cstdlib>

#include "foundation/error_ids.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/test/memory.h"

namespace {

// In static storage: the object that reports a failed allocation must not
// need one. Destroyed at exit, never freed.
struct OutOfMemoryError {
    OutOfMemoryError() : error(IDS_ERR_OUT_OF_MEMORY)
    {
        // Cleared once: handlers on any thread release it without deleting it.
        error.autoDelete = FALSE;
        // Built under the once-guard of the first use, so that handlers on
        // several threads only ever read the text.
        WCHAR unused[1];
        error.GetErrorMessage(unused, 1);
    }
    CYxException error;
};

} // namespace

CYxException &ModuleOutOfMemoryError()
{
    static OutOfMemoryError outOfMemory;
    return outOfMemory.error;
}

void RefreshOutOfMemoryText()
{
    CYxException &error = ModuleOutOfMemoryError();
    error.Set(IDS_ERR_OUT_OF_MEMORY, 0, 0, 0, 0, TRUE);
}

void RaiseOutOfMemory() { ThrowException(&ModuleOutOfMemoryError()); }

void *ModuleAllocate(std::size_t bytes)
{
    CYxException &outOfMemory = ModuleOutOfMemoryError();
    if (handset::test::ConsumeAllocationFailure())
        ThrowException(&outOfMemory);
    void *block = std::malloc(bytes ? bytes : 1);
    if (!block)
        ThrowException(&outOfMemory);
    return block;
}

void ModuleFree(void *block) { std::free(block); }
