#include "foundation/allocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/error_ids.h"
#include "foundation/tests/test_support.h"
#include "foundation/try_chain.h"
#include "handset/kernel.h"
#include "handset/test/memory.h"

namespace {

using foundation_test::LoadText;

// Runs allocate inside a TRY; returns the error its handler received.
template <class Allocate>
CYxException *CaughtBy(Allocate allocate)
{
    CYxException *caught = nullptr;
    YX_TRY {
        allocate();
        ADD_FAILURE() << "the allocation did not fail";
    } YX_CATCH(e) {
        caught = e;
        EXPECT_EQ(e->GetMessageId(), DWORD{IDS_ERR_OUT_OF_MEMORY});
        EXPECT_EQ(e->autoDelete, FALSE);
    } YX_END_TRY
    return caught;
}

// Sizes no allocator gives; volatile keeps the compiler from judging them.
volatile std::size_t g_hugeSize = SIZE_MAX / 2;
// Where allocated blocks go, so the compiler cannot leave an allocation out.
void *volatile g_sink;

TEST(OutOfMemory, EveryFailureRaisesTheOneStaticError)
{
    struct Row {
        const char *name;
        void (*allocate)();
    } rows[] = {
        {"module allocation, through the hook",
         [] {
             handset::test::FailNextAllocations(1);
             g_sink = ModuleAllocate(16);
         }},
        {"operator new, through the hook",
         [] {
             handset::test::FailNextAllocations(1);
             auto block = std::make_unique<int>(1);
             g_sink = block.get();
         }},
        {"operator new[], through the hook",
         [] {
             handset::test::FailNextAllocations(1);
             auto block = std::make_unique<char[]>(64);
             g_sink = block.get();
         }},
        {"a new error object, through the hook",
         [] {
             handset::test::FailNextAllocations(1);
             auto error = std::make_unique<CYxException>(IDS_ERR_FILE_IO);
             g_sink = error.get();
         }},
#if !defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reports a request it cannot serve instead of
        // failing it; the hook's rows take the same path there.
        {"module allocation, refused by the heap", [] { g_sink = ModuleAllocate(g_hugeSize); }},
        {"operator new, refused by the heap",
         [] {
             auto block = std::make_unique<char[]>(g_hugeSize);
             g_sink = block.get();
         }},
#endif
    };
    CYxException *const expected = &ModuleOutOfMemoryError();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Twice: handling it the first time did not free it.
        EXPECT_EQ(CaughtBy(row.allocate), expected);
        EXPECT_EQ(CaughtBy(row.allocate), expected);
        EXPECT_EQ(handset::test::PendingAllocationFailures(), 0u);
    }
    WCHAR text[CYxException::kTextChars];
    ASSERT_TRUE(expected->GetErrorMessage(text, CYxException::kTextChars));
    EXPECT_EQ(std::u16string(text), LoadText(IDS_ERR_OUT_OF_MEMORY));
}

TEST(OutOfMemory, ReRaisedToAnOuterHandlerAndKept)
{
    CYxException *outer = nullptr;
    YX_TRY {
        YX_TRY {
            handset::test::FailNextAllocations(1);
            ModuleAllocate(8);
        } YX_CATCH(e) {
            ThrowException(nullptr);
        } YX_END_TRY
    } YX_CATCH(e) {
        outer = e;
    } YX_END_TRY
    EXPECT_EQ(outer, &ModuleOutOfMemoryError());
    EXPECT_EQ(outer->GetMessageId(), DWORD{IDS_ERR_OUT_OF_MEMORY});
}

TEST(ModuleAllocation, ZeroBytesIsABlockNotAFailure)
{
    void *block = ModuleAllocate(0);
    EXPECT_NE(block, nullptr);
    ModuleFree(block);
}

} // namespace
