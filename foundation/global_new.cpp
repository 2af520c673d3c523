// The program's global allocation: all of its own code allocates here, and a
// failure raises the program's static out-of-memory error instead of
// returning null or throwing std::bad_alloc. Linked into executables only.
//
// The definitions stay out of the program's dynamic symbol table: exported,
// they would replace the allocation of the platform library and of every
// library the program loads, which keep their own as each module does on the
// handset. (The symbols are the Itanium names of the six forms below.)
#include <cstddef>
#include <new>

#include "foundation/allocation.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/test/memory.h"

asm(".hidden _Znwm\n"
    ".hidden _Znam\n"
    ".hidden _ZdlPv\n"
    ".hidden _ZdaPv\n"
    ".hidden _ZdlPvm\n"
    ".hidden _ZdaPvm\n");

namespace {

// A nothrow_t of our own: naming std::nothrow would copy that object into the
// program's symbol table.
constexpr std::nothrow_t kNoThrow{};

// The runtime's non-throwing forms do the allocating, so blocks that cross
// between the program and the C++ runtime's code are freed by the same heap.
void *Allocate(std::size_t bytes, bool array)
{
    CYxException &outOfMemory = ModuleOutOfMemoryError();
    if (handset::test::ConsumeAllocationFailure())
        ThrowException(&outOfMemory);
    void *block = array ? ::operator new[](bytes, kNoThrow) : ::operator new(bytes, kNoThrow);
    if (!block)
        ThrowException(&outOfMemory);
    return block;
}

} // namespace

void *operator new(std::size_t bytes) { return Allocate(bytes, false); }
void *operator new[](std::size_t bytes) { return Allocate(bytes, true); }
void operator delete(void *block) noexcept { ::operator delete(block, kNoThrow); }
void operator delete[](void *block) noexcept { ::operator delete[](block, kNoThrow); }
void operator delete(void *block, std::size_t) noexcept { ::operator delete(block, kNoThrow); }
void operator delete[](void *block, std::size_t) noexcept { ::operator delete[](block, kNoThrow); }
