// Local memory and the allocation-failure hook.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "handset/test/memory.h"
#include "kernel_test_support.h"

namespace {

class LocalMemory : public testing::Test {
protected:
    // Clears both failure counts, so that a test stopped early by a failed assertion leaves no
    // pending failure to the next one.
    ~LocalMemory() override
    {
        handset::test::FailNextAllocations(0);
        handset::test::FailNextAllocationsOnThisThread(0);
    }
};

TEST_F(LocalMemory, ZeroFilledBlockIsFreedByGlobalFree)
{
    // The shell's drop list: 540 bytes, zero-filled, freed by its receiver.
    auto *block = static_cast<BYTE *>(LocalAlloc(LPTR, 540));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 540; ++i) ASSERT_EQ(block[i], 0) << i;
    std::memset(block, 0xA5, 540);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(LocalMemory, FixedBlocksAndFreeingNothing)
{
    // Size 0 must still give a non-null block that LocalFree accepts; it only skips the memset,
    // having no byte to write.
    for (SIZE_T size : {static_cast<SIZE_T>(0), static_cast<SIZE_T>(1), static_cast<SIZE_T>(100000)}) {
        HLOCAL block = LocalAlloc(LMEM_FIXED, size);
        ASSERT_NE(block, nullptr) << size;
        if (size) std::memset(block, 1, size);
        EXPECT_EQ(LocalFree(block), nullptr) << size;
    }
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST_F(LocalMemory, ASecondFreeIsRefused)
{
    kernel_test::UnsupportedAllowed allowed;
    HLOCAL block = LocalAlloc(LMEM_FIXED, 16);
    ASSERT_EQ(LocalFree(block), nullptr);
    int notABlock = 0;
    // One pointer was freed already, the other never came from LocalAlloc. A refused free returns
    // the pointer it was given, where a successful one returns null, so the result alone tells
    // them apart.
    for (HLOCAL bad : {block, static_cast<HLOCAL>(&notABlock)}) {
        SetLastError(0);
        EXPECT_EQ(LocalFree(bad), bad);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(GlobalFree(bad), bad);
    }
}

TEST_F(LocalMemory, MoveableBlocksAreNotOffered)
{
    kernel_test::UnsupportedAllowed allowed;
    SetLastError(0);
    EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(LocalMemory, TheHookFailsTheNextAllocations)
{
    // The count goes from 2 to 0 over the two failing calls, so the third allocation succeeds and
    // nothing is left to consume.
    handset::test::FailNextAllocations(2);
    EXPECT_EQ(handset::test::PendingAllocationFailures(), 2u);
    for (int i = 0; i < 2; ++i) {
        SetLastError(0);
        EXPECT_EQ(LocalAlloc(LPTR, 8), nullptr) << i;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
    HLOCAL block = LocalAlloc(LPTR, 8);
    EXPECT_NE(block, nullptr);
    LocalFree(block);
    EXPECT_EQ(handset::test::PendingAllocationFailures(), 0u);
    EXPECT_FALSE(handset::test::ConsumeAllocationFailure());
}

TEST_F(LocalMemory, AThreadsOwnFailuresLeaveOtherThreadsAlone)
{
    handset::test::FailNextAllocationsOnThisThread(1);
    // Starts as true, so the check below passes only if the other thread really got a block.
    bool otherFailed = true;
    std::thread([&] {
        HLOCAL block = LocalAlloc(LMEM_FIXED, 8);
        otherFailed = block == nullptr;
        LocalFree(block);
    }).join();
    EXPECT_FALSE(otherFailed);
    // The other thread's allocation did not use up this thread's one failure: it strikes here, and
    // the next call succeeds.
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 8), nullptr);
    HLOCAL block = LocalAlloc(LMEM_FIXED, 8);
    EXPECT_NE(block, nullptr);
    LocalFree(block);
}

TEST_F(LocalMemory, AnyThreadFailuresAreSharedOut)
{
    // This count belongs to no thread. The other thread takes the single failure, so this one
    // finds none.
    handset::test::FailNextAllocations(1);
    bool otherFailed = false;
    std::thread([&] { otherFailed = handset::test::ConsumeAllocationFailure(); }).join();
    EXPECT_TRUE(otherFailed);
    EXPECT_FALSE(handset::test::ConsumeAllocationFailure());
}

} // namespace
