// Mutexes: recursion, ownership, abandonment, names.
#include <gtest/gtest.h>

#include <thread>

#include "kernel_test_support.h"

using kernel_test::Handle;
using kernel_test::Thread;

namespace {

// The try needs a thread of its own: mutexes are recursive, so a try by the owner would succeed
// and prove nothing. A mutex gained here is released before the thread ends, or the ending thread
// would abandon it and the next wait would report WAIT_ABANDONED.
DWORD TryFromAnotherThread(HANDLE mutex)
{
    Thread other([mutex] {
        const DWORD result = WaitForSingleObject(mutex, 0);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ReleaseMutex(mutex);
        return result;
    });
    return other.Join();
}

TEST(Mutexes, OwnershipIsRecursive)
{
    // Creating the mutex as its initial owner counts as the first acquisition; the two waits below
    // add the second and third.
    Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
    ASSERT_NE(mutex.get(), nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    // Three acquisitions: free only after the third release.
    for (int release = 0; release < 3; ++release) {
        // The tries come with 3, 2 and 1 acquisitions outstanding, so each times out. After the
        // loop none is left, the try succeeds, and a fourth release is refused.
        EXPECT_EQ(TryFromAnotherThread(mutex), WAIT_TIMEOUT) << release;
        EXPECT_TRUE(ReleaseMutex(mutex));
    }
    EXPECT_EQ(TryFromAnotherThread(mutex), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

TEST(Mutexes, OnlyTheOwnerReleases)
{
    Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
    HANDLE handle = mutex;
    DWORD error = 0;
    Thread other([&] {
        const BOOL released = ReleaseMutex(handle);
        // Read on the releasing thread, because each thread has its own last error.
        error = GetLastError();
        return static_cast<DWORD>(released);
    });
    EXPECT_EQ(other.Join(), static_cast<DWORD>(FALSE));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
    // The refused release took nothing from the owner, which can still release.
    EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST(Mutexes, AReleaseHandsTheMutexToAWaiter)
{
    Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
    HANDLE handle = mutex;
    Thread waiter([handle] {
        const DWORD result = WaitForSingleObject(handle, INFINITE);
        ReleaseMutex(handle);
        return result;
    });
    // Lets the waiter block first, so that the release has to wake it instead of just leaving a
    // free mutex behind.
    EXPECT_TRUE(handset::test::SettleThreads());
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
    // The waiter released the mutex before it ended, so this is a plain acquisition and not an
    // abandoned one.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
}

TEST(Mutexes, AnOwnerThatEndsAbandonsIt)
{
    Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    HANDLE handle = mutex;
    struct Row {
        const char *ender;
        bool layerThread;
    };
    // Both threads end while they own the mutex. The CreateThread one is ended by the layer after
    // its start routine returns; the std::thread one is ended by the destructor of its
    // thread-local holder.
    for (const Row &row : {Row{"CreateThread", true}, Row{"std::thread", false}}) {
        if (row.layerThread) {
            Thread owner([handle] { return WaitForSingleObject(handle, INFINITE); });
            ASSERT_EQ(owner.Join(), WAIT_OBJECT_0) << row.ender;
        } else {
            std::thread([handle] { WaitForSingleObject(handle, INFINITE); }).join();
        }
        // The next owner learns of it once; the mutex is ours now.
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED) << row.ender;
        EXPECT_EQ(TryFromAnotherThread(mutex), WAIT_TIMEOUT) << row.ender;
        EXPECT_TRUE(ReleaseMutex(mutex)) << row.ender;
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << row.ender;
        EXPECT_TRUE(ReleaseMutex(mutex)) << row.ender;
    }
}

TEST(Mutexes, ABlockedWaiterGetsTheAbandonedIndex)
{
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    Handle ownerMayEnd(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    // The order gives the expected result: the mutex is at index 1, so its abandonment reads
    // WAIT_ABANDONED_0 + 1. The event at index 0 is never set and cannot end the wait.
    const HANDLE both[] = {event, mutex};
    HANDLE mutexHandle = mutex, endHandle = ownerMayEnd;

    Thread owner([mutexHandle, endHandle] {
        WaitForSingleObject(mutexHandle, INFINITE);
        WaitForSingleObject(endHandle, INFINITE);
        return 0u;
    });
    // The owner must hold the mutex before the waiter starts, or the waiter could acquire it free.
    EXPECT_TRUE(handset::test::SettleThreads());
    Thread waiter([&] {
        const DWORD result = WaitForMultipleObjects(2, both, FALSE, INFINITE);
        ReleaseMutex(mutexHandle);
        return result;
    });
    EXPECT_TRUE(handset::test::SettleThreads());
    // The owner returns without releasing, so it is the end of the thread that wakes the waiter.
    SetEvent(ownerMayEnd);
    EXPECT_EQ(waiter.Join(), WAIT_ABANDONED_0 + 1);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
}

TEST(Mutexes, NamedMutexIsReopenedWithAlreadyExists)
{
    Handle first(CreateMutexW(nullptr, TRUE, u"Camdeck instance"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE secondHandle = NULL;
    DWORD error = 0, tried = 0;
    // The second call is made on another thread because here the recursive mutex would grant the
    // zero wait, whether or not the TRUE argument had any effect.
    Thread other([&] {
        // The initial owner argument is ignored for an existing mutex.
        secondHandle = CreateMutexW(nullptr, TRUE, u"Camdeck instance");
        error = GetLastError();
        tried = WaitForSingleObject(secondHandle, 0);
        return 0u;
    });
    other.Join();
    Handle second(secondHandle);
    EXPECT_NE(second.get(), nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(tried, WAIT_TIMEOUT);
    // Both handles stand for one mutex, so ownership taken through the first can be released
    // through the second.
    EXPECT_TRUE(ReleaseMutex(second));
}

TEST(Mutexes, CallsOnWhatIsNotAMutexFail)
{
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    // The last two are usable handles of the wrong kind: an event, and the pseudo-handle of the
    // calling thread.
    for (HANDLE bad : {static_cast<HANDLE>(NULL), INVALID_HANDLE_VALUE, event.get(), GetCurrentThread()}) {
        SetLastError(0);
        EXPECT_FALSE(ReleaseMutex(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

} // namespace
