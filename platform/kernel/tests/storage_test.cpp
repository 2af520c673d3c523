// Last error, thread-local storage and handle values.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "kernel_test_support.h"

using kernel_test::Handle;
using kernel_test::Thread;

namespace {

TEST(LastError, EachThreadHasItsOwn)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    // Starts at 1, so that a 0 afterwards was really read by the new thread.
    std::atomic<DWORD> fresh{1}, own{0};
    Thread thread([&] {
        fresh = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
        own = GetLastError();
        return 0u;
    });
    thread.Join();
    EXPECT_EQ(fresh.load(), 0u);
    EXPECT_EQ(own.load(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Tls, ValuesArePerThreadAndStartNull)
{
    const DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    // A successful TlsGetValue resets the last error, which is how a stored null is told from a
    // failure. An error is planted first to make the reset visible.
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    int mine = 0, theirs = 0;
    ASSERT_TRUE(TlsSetValue(slot, &mine));

    // The first two start as non-null, so a null afterwards can only come from the threads' own
    // reads.
    LPVOID seenByLayerThread = &mine, seenByForeignThread = &mine, afterSet = nullptr;
    Thread thread([&] {
        seenByLayerThread = TlsGetValue(slot);
        TlsSetValue(slot, &theirs);
        afterSet = TlsGetValue(slot);
        return 0u;
    });
    thread.Join();
    // A thread the layer did not make must also find the slot null, although this thread has
    // stored a value in it.
    std::thread([&] { seenByForeignThread = TlsGetValue(slot); }).join();
    EXPECT_EQ(seenByLayerThread, nullptr);
    EXPECT_EQ(seenByForeignThread, nullptr);
    EXPECT_EQ(afterSet, &theirs);
    EXPECT_EQ(TlsGetValue(slot), &mine);
    EXPECT_TRUE(TlsFree(slot));
}

TEST(Tls, AReallocatedSlotReadsNullEverywhere)
{
    const DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int value = 0;
    TlsSetValue(slot, &value);

    // A thread that set the slot before it was freed, and reads it after it
    // was allocated again.
    Handle freed(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE freedHandle = freed;
    LPVOID seen = &value;
    Thread thread([&] {
        TlsSetValue(slot, &value);
        WaitForSingleObject(freedHandle, INFINITE);
        seen = TlsGetValue(slot);
        return 0u;
    });
    // The thread has to store its value and block before the slot is freed. If it ran later, it
    // could store into the new allocation and its read would rightly give the value back.
    EXPECT_TRUE(handset::test::SettleThreads());
    ASSERT_TRUE(TlsFree(slot));
    const DWORD again = TlsAlloc();
    // The stale value can only show up if the same index is handed out again, so the rest of the
    // test depends on this.
    ASSERT_EQ(again, slot);  // the lowest free slot comes back
    SetEvent(freed);
    thread.Join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(TlsGetValue(again), nullptr);
    TlsFree(again);
}

TEST(Tls, SlotsThatAreNotAllocatedAreRefused)
{
    const DWORD slot = TlsAlloc();
    ASSERT_TRUE(TlsFree(slot));
    // The first index was allocated and freed again; the others are not allocated at all.
    for (DWORD bad : {slot, TLS_OUT_OF_INDEXES, static_cast<DWORD>(TLS_MINIMUM_AVAILABLE), 1000u}) {
        // Null is also what an unset slot gives, so the error code has to show that the read was
        // refused.
        SetLastError(0);
        EXPECT_EQ(TlsGetValue(bad), nullptr) << bad;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << bad;
        SetLastError(0);
        EXPECT_FALSE(TlsSetValue(bad, &bad)) << bad;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << bad;
        EXPECT_FALSE(TlsFree(bad)) << bad;
    }
}

TEST(Tls, AtLeastSixtyFourSlots)
{
    std::vector<DWORD> slots;
    // Allocates until the slots run out. The set drops duplicates, so equal sizes mean that no
    // index was given out twice. The slots are all freed at the end because later tests in the
    // process need them.
    for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) slots.push_back(slot);
    EXPECT_GE(slots.size(), static_cast<size_t>(TLS_MINIMUM_AVAILABLE));
    EXPECT_EQ(std::set<DWORD>(slots.begin(), slots.end()).size(), slots.size());
    for (DWORD slot : slots) EXPECT_TRUE(TlsFree(slot));
}

TEST(Handles, AreNeverNullOrInvalidAndNotReusedSoon)
{
    std::set<HANDLE> seen;
    for (int i = 0; i < 1000; ++i) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event, INVALID_HANDLE_VALUE);
        ASSERT_NE(event, GetCurrentThread());
        // The insert reports false for a value already in the set. Each handle is closed before
        // the next is made, so a table that reused a freed entry at once under the same value
        // would fail in the second round.
        ASSERT_TRUE(seen.insert(event).second);
        ASSERT_TRUE(CloseHandle(event));
    }
    // Every closed handle stays invalid.
    for (HANDLE stale : seen) {
        SetLastError(0);
        ASSERT_FALSE(SetEvent(stale));
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST(Handles, ClosingWhatIsNotOpenFails)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    // Null, the invalid value and a handle closed once already are each refused with the same
    // error.
    for (HANDLE bad : {static_cast<HANDLE>(NULL), INVALID_HANDLE_VALUE, event}) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    // The pseudo-handle is the exception: closing it reports success.
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
}

} // namespace
