// Events, names and waits on several objects.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel_test_support.h"

using kernel_test::Handle;
using kernel_test::Thread;

namespace {

// Threads that each wait once on an event and count their release.
class Waiters {
public:
    // Returns with the waiters already blocked, so a SetEvent that follows meets waiting threads
    // and not ones still starting. The threads reach the counter through this, so the object has
    // to stay where it is while they run.
    Waiters(HANDLE event, int count)
    {
        for (int i = 0; i < count; ++i) {
            // The vector holds pointers, so its growth never moves a Thread that is already
            // running.
            threads_.push_back(std::make_unique<Thread>([this, event] {
                const DWORD result = WaitForSingleObject(event, INFINITE);
                if (result == WAIT_OBJECT_0) ++released_;
                return result;
            }));
        }
        // Settled: every waiter is blocked in its wait.
        EXPECT_TRUE(handset::test::SettleThreads());
    }
    // Settles before it reads, so that waiters released by a SetEvent just before have been
    // counted. The count adds up over the object's life and is not reset by reading.
    int Released()
    {
        EXPECT_TRUE(handset::test::SettleThreads());
        return released_.load();
    }

private:
    std::atomic<int> released_{0};
    // Declared after the counter and so destroyed before it, as the threads write to it.
    std::vector<std::unique_ptr<Thread>> threads_;
};

TEST(Events, AutoResetReleasesOneWaiterPerSet)
{
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Waiters waiters(event, 3);
    EXPECT_EQ(waiters.Released(), 0);
    // Released() is cumulative, so after the n-th set it must be exactly n.
    for (int set = 1; set <= 3; ++set) {
        ASSERT_TRUE(SetEvent(event));
        EXPECT_EQ(waiters.Released(), set);
        // The signal went to the waiter; the event is clear again.
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    }
}

TEST(Events, AutoResetWithoutWaiterStaysSetForOne)
{
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    ASSERT_TRUE(SetEvent(event));
    // An event holds a state and not a count: setting it twice lets one wait through, and the next
    // one times out.
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    // The third argument creates the event already set. The first wait takes that state just as it
    // would take a later signal.
    Handle initiallySet(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_TIMEOUT);
}

TEST(Events, ManualResetReleasesEveryWaiterAndStaysSet)
{
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Waiters waiters(event, 3);
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(waiters.Released(), 3);
    // A successful wait leaves a manual-reset event as it is, so the second poll succeeds too. It
    // takes ResetEvent to clear it.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(Events, AResetRightAfterTheSetStillReleasesTheWaiters)
{
    for (BOOL manual : {TRUE, FALSE}) {
        Handle event(CreateEventW(nullptr, manual, FALSE, nullptr));
        Waiters waiters(event, 2);
        SetEvent(event);
        ResetEvent(event);
        // SetEvent settles the release of blocked waiters before it returns, so the reset cannot
        // take it back. Both waiters go with manual reset and one with auto-reset.
        EXPECT_EQ(waiters.Released(), manual ? 2 : 1);
        if (!manual) {
            // Frees the waiter that is left, whose wait has no timeout and whose thread could not
            // end otherwise.
            SetEvent(event);
            EXPECT_EQ(waiters.Released(), 2);
        }
    }
}

TEST(Events, NamedEventIsReopenedWithAlreadyExists)
{
    const WCHAR *name = u"EVENT_FOR_IMAGE_CAPTURE";
    // A last error other than zero is planted first, so ERROR_SUCCESS below shows that the
    // creation itself wrote it.
    SetLastError(1);
    Handle first(CreateEventW(nullptr, FALSE, FALSE, name));
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    // The second call's reset kind and state are ignored: same object.
    Handle second(CreateEventW(nullptr, TRUE, TRUE, name));
    ASSERT_NE(second.get(), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Two handle values stand for one object. The time-out that follows shows that the second call
    // did not set it, although it asked for a set event.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
    SetEvent(second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    // The wait through the first handle has used up the signal, so the event is still auto-reset
    // although the second call asked for manual reset.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);

    // Names are case-sensitive.
    Handle other(CreateEventW(nullptr, FALSE, FALSE, u"event_for_image_capture"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(Events, NameIsFreeOnceEveryHandleIsClosed)
{
    const WCHAR *name = u"CameraStartCallbackThread";
    // Plain handles are used here because the test closes them itself at chosen points.
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, name);
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, name);
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    SetEvent(first);
    CloseHandle(first);
    // The object lives on through the other handle.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    CloseHandle(second);

    Handle fresh(CreateEventW(nullptr, TRUE, FALSE, name));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The old event was manual-reset and left set. An unset one under the same name must therefore
    // be a new object.
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
}

TEST(Events, EventsAndMutexesShareOneNameSpace)
{
    Handle event(CreateEventW(nullptr, FALSE, FALSE, u"shared name"));
    SetLastError(0);
    // A name held by another kind of object gives no handle and ERROR_INVALID_HANDLE, not
    // ERROR_ALREADY_EXISTS. The second half checks the same with the kinds swapped.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"shared name"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    Handle mutex(CreateMutexW(nullptr, FALSE, u"mutex name"));
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, u"mutex name"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Events, CallsOnWhatIsNotAnEventFail)
{
    Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    HANDLE closed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(closed);
    // Covers null, the invalid value, a live handle of another kind, a closed handle and a
    // thread's pseudo handle. No handle is created after the close, so the closed value cannot
    // have been given out again.
    for (HANDLE bad : {static_cast<HANDLE>(NULL), INVALID_HANDLE_VALUE, mutex.get(), closed, GetCurrentThread()}) {
        // Cleared before each call, so that an error left by the previous one cannot pass for this
        // one's.
        SetLastError(0);
        EXPECT_FALSE(SetEvent(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_FALSE(ResetEvent(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    kernel_test::UnsupportedAllowed allowed;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    EXPECT_EQ(CreateEventW(&security, FALSE, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(WaitForMultipleObjects, GivesTheLowestSignalledIndex)
{
    Handle a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle b(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle c(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE all[] = {a, b, c};
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_TIMEOUT);
    // Set from the highest index down, to show that position in the array decides and not the
    // order of the signals.
    SetEvent(c);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
    // Only the object that ended the wait is taken.
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
    SetEvent(a);
    // Setting the first event puts it ahead of the third, which is manual-reset and still set.
    // Once the first is taken, the next wait falls back to index 2.
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
}

TEST(WaitForMultipleObjects, ABlockedWaitEndsOnTheObjectThatIsSet)
{
    for (DWORD which : {0u, 1u, 2u}) {
        Handle events[] = {Handle(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
                           Handle(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
                           Handle(CreateEventW(nullptr, FALSE, FALSE, nullptr))};
        const HANDLE all[] = {events[0], events[1], events[2]};
        Thread waiter([&] { return WaitForMultipleObjects(3, all, FALSE, INFINITE); });
        // Without this the event could be set before the waiter gets to its wait, and the call
        // would return at once instead of being woken.
        EXPECT_TRUE(handset::test::SettleThreads());
        SetEvent(all[which]);
        // The join also keeps the handles and the array alive until the waiter, which uses the
        // array by reference, is done.
        EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0 + which);
    }
}

TEST(WaitForMultipleObjects, RefusedArguments)
{
    kernel_test::UnsupportedAllowed allowed;
    // Manual-reset and already set, so a wait that accepts its arguments succeeds at once with
    // index 0.
    Handle event(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    // One handle more than the limit, so both counts read inside the vector: the maximum is
    // accepted and one more is refused.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, event.get());
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many.data(), FALSE, 0), WAIT_OBJECT_0);

    struct Row {
        DWORD count;
        const HANDLE *handles;
        DWORD error;
    };
    // The first handle is signalled, yet the call fails: a bad handle anywhere in the array counts
    // before any signal does.
    const HANDLE withBad[] = {event, INVALID_HANDLE_VALUE};
    const Row rows[] = {{0, many.data(), ERROR_INVALID_PARAMETER},
                        {MAXIMUM_WAIT_OBJECTS + 1, many.data(), ERROR_INVALID_PARAMETER},
                        {1, nullptr, ERROR_INVALID_PARAMETER},
                        {2, withBad, ERROR_INVALID_HANDLE}};
    for (const Row &row : rows) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(row.count, row.handles, FALSE, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), row.error);
    }
    // Waiting for all is refused even for a single signalled event. The last row left
    // ERROR_INVALID_HANDLE behind, so the error checked next comes from this call.
    EXPECT_EQ(WaitForMultipleObjects(1, many.data(), TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
