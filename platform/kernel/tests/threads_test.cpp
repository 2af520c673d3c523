// Threads: start, suspension, exit codes, ids, priorities, handles, and
// threads the layer did not make.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <thread>

#include "handset/test/threads.h"
#include "kernel_test_support.h"

using kernel_test::Handle;
using kernel_test::Thread;

namespace {

// Gives the parameter back as the exit code, so a caller can choose the code by the pointer it
// passes.
DWORD WINAPI ReturnParameter(LPVOID parameter) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(parameter)); }

TEST(Threads, SuspendedThreadRunsOnlyOnceResumed)
{
    std::atomic<int> runs{0};
    Thread thread(
        [&] {
            ++runs;
            return 7u;
        },
        CREATE_SUSPENDED);
    ASSERT_NE(thread.handle(), nullptr);
    EXPECT_NE(thread.id(), 0u);

    // A thread that was never resumed has not ended either: its handle is unsignalled and its exit
    // code reads STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(thread.handle(), 0), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread.handle(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // Gives a thread that wrongly started time to show itself in the count; a suspended one must
    // not keep settling from finishing.
    EXPECT_TRUE(handset::test::SettleThreads());
    EXPECT_EQ(runs.load(), 0);

    // ResumeThread returns the suspend count from before the call: 1 for the suspended thread, and
    // 0 after it has run and ended.
    EXPECT_EQ(ResumeThread(thread.handle()), 1u);
    EXPECT_EQ(thread.Join(), 7u);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ResumeThread(thread.handle()), 0u);
}

TEST(Threads, ExitCodeIsTheStartRoutinesResult)
{
    // The last value has its top bit set and must come back unchanged after the trip through a
    // pointer.
    for (DWORD expected : {0u, 1u, 42u, 0xFFFFFFFEu}) {
        DWORD id = 0;
        Handle thread(CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(expected)), 0, &id));
        ASSERT_NE(thread.get(), nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, expected);
        // An ended thread stays signalled.
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    }
}

TEST(Threads, ClosingTheHandleLeavesTheThreadRunning)
{
    // Both events are manual-reset, so once set they stay set for a wait that begins later.
    Handle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    struct Events {
        HANDLE go, done;
    } events{go, done};
    // A start routine is a plain function pointer, so the lambda captures nothing and gets the two
    // events through its parameter. The struct is on this stack and has to outlive the thread's
    // use of it.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID parameter) -> DWORD {
            auto *events = static_cast<Events *>(parameter);
            WaitForSingleObject(events->go, INFINITE);
            SetEvent(events->done);
            return 0;
        },
        &events, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(CloseHandle(thread));
    // The closed value no longer names the thread, although the thread itself is still waiting for
    // go.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    SetEvent(go);
    // Only the thread sets done, so this wait succeeds only if it kept running after its handle
    // was closed.
    EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
    // With the handle gone there is nothing to join, so settling stands in for it before the
    // events are closed and the struct goes out of scope.
    EXPECT_TRUE(handset::test::SettleThreads());
}

TEST(Threads, IdsAreDistinctAndSeenByTheThreadItself)
{
    std::atomic<DWORD> seen{0};
    Thread thread([&] {
        seen = GetCurrentThreadId();
        return 0u;
    });
    thread.Join();
    EXPECT_EQ(seen.load(), thread.id());
    EXPECT_NE(thread.id(), GetCurrentThreadId());

    DWORD foreign = 0;
    // A thread made outside the layer gets an id on first use, from the same counter as the
    // others, so it must differ from both.
    std::thread([&] { foreign = GetCurrentThreadId(); }).join();
    EXPECT_NE(foreign, 0u);
    EXPECT_NE(foreign, GetCurrentThreadId());
    EXPECT_NE(foreign, thread.id());
}

TEST(Threads, PriorityIsRecordedInTheHandsetsRange)
{
    kernel_test::UnsupportedAllowed allowed;  // the refused priorities
    Handle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE goHandle = go;
    // The thread is held on an event so that it stays alive while its priority is changed.
    Thread thread([goHandle] { return WaitForSingleObject(goHandle, INFINITE); });
    EXPECT_EQ(GetThreadPriority(thread.handle()), THREAD_PRIORITY_NORMAL);

    struct Row {
        int priority;
        BOOL accepted;
    };
    // The range is 0 to 7. The accepted rows come first and end with 3, so each refused row must
    // leave the 3 in place. THREAD_PRIORITY_ERROR_RETURN is refused as well, so a recorded
    // priority cannot be mistaken for a failed read.
    const Row rows[] = {{0, TRUE}, {1, TRUE}, {2, TRUE}, {4, TRUE}, {5, TRUE}, {6, TRUE}, {7, TRUE}, {3, TRUE},
                        {-1, FALSE}, {8, FALSE}, {15, FALSE}, {THREAD_PRIORITY_ERROR_RETURN, FALSE}};
    int expected = THREAD_PRIORITY_NORMAL;
    for (const Row &row : rows) {
        SetLastError(0);
        EXPECT_EQ(SetThreadPriority(thread.handle(), row.priority), row.accepted) << row.priority;
        if (row.accepted) expected = row.priority;
        else EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << row.priority;
        EXPECT_EQ(GetThreadPriority(thread.handle()), expected) << row.priority;
    }
    SetEvent(go);
    thread.Join();
    // An ended thread keeps its record while a handle holds it.
    EXPECT_EQ(GetThreadPriority(thread.handle()), expected);
}

TEST(Threads, PseudoHandleMeansTheCallingThread)
{
    HANDLE self = GetCurrentThread();
    EXPECT_NE(self, nullptr);
    EXPECT_NE(self, INVALID_HANDLE_VALUE);
    // Kept so the last line can restore it: the test changes the priority of the very thread that
    // runs the tests.
    const int before = GetThreadPriority(self);
    ASSERT_TRUE(SetThreadPriority(self, 5));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), 5);

    std::atomic<int> other{0};
    Thread thread([&] {
        // The same handle value means a different thread here, so this reads the new thread's
        // default and not the 5 set above.
        other = GetThreadPriority(GetCurrentThread());
        return 0u;
    });
    thread.Join();
    EXPECT_EQ(other.load(), THREAD_PRIORITY_NORMAL);

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(self, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // A wait on oneself cannot succeed while running, so a zero timeout is used; an endless wait
    // would hang the test.
    EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_TIMEOUT);
    // Closing the pseudo-handle succeeds without ending its use, as the next read through it
    // shows.
    EXPECT_TRUE(CloseHandle(self));
    EXPECT_EQ(GetThreadPriority(self), 5);
    SetThreadPriority(self, before);
}

TEST(Threads, BadHandlesFail)
{
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    // This thread is finished and its handle closed before the loop, so the value refers to
    // nothing. The event in the list is open, but is not a thread.
    HANDLE closed = CreateThread(nullptr, 0, ReturnParameter, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(closed, INFINITE), WAIT_OBJECT_0);
    CloseHandle(closed);

    for (HANDLE bad : {static_cast<HANDLE>(NULL), INVALID_HANDLE_VALUE, event.get(), closed}) {
        SetLastError(0);
        // Each call has its own failure value: THREAD_PRIORITY_ERROR_RETURN, FALSE or 0xFFFFFFFF.
        EXPECT_EQ(GetThreadPriority(bad), THREAD_PRIORITY_ERROR_RETURN);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(SetThreadPriority(bad, 3));
        EXPECT_EQ(ResumeThread(bad), 0xFFFFFFFFu);
        DWORD code = 0;
        EXPECT_FALSE(GetExitCodeThread(bad, &code));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST(Threads, RefusedCreations)
{
    kernel_test::UnsupportedAllowed allowed;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    struct Row {
        LPSECURITY_ATTRIBUTES security;
        DWORD stack;
        LPTHREAD_START_ROUTINE start;
        DWORD flags;
    };
    // Each row breaks one argument and leaves the others acceptable, so a refusal can be traced to
    // it. The security attributes ask for nothing special, so passing them at all is what is
    // refused.
    const Row rows[] = {{&security, 0, ReturnParameter, 0},
                        {nullptr, 65536, ReturnParameter, 0},
                        {nullptr, 0, ReturnParameter, 0x10000},
                        {nullptr, 0, nullptr, 0}};
    for (const Row &row : rows) {
        SetLastError(0);
        EXPECT_EQ(CreateThread(row.security, row.stack, row.start, nullptr, row.flags, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(Threads, AFailedStartRunsNothingAndTheNextStartWorks)
{
    std::atomic<int> runs{0};
    auto count = [](LPVOID runs) -> DWORD {
        ++*static_cast<std::atomic<int> *>(runs);
        return 0;
    };
    // The one pending failure is used up by StartHostThread before it asks the host for a thread,
    // so the first creation fails and the second goes through.
    handset::test::FailNextThreadStarts(1);
    SetLastError(0);
    EXPECT_EQ(CreateThread(nullptr, 0, count, &runs, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // Nothing counts as running, so settling does not wait for it.
    EXPECT_TRUE(handset::test::SettleThreads());
    Handle thread(CreateThread(nullptr, 0, count, &runs, 0, nullptr));
    ASSERT_NE(thread.get(), nullptr);
    EXPECT_EQ(WaitForSingleObject(thread.get(), 5000), WAIT_OBJECT_0);
    // Both creations were given the same counter: a count of 2 would mean the failed one had run
    // after all.
    EXPECT_EQ(runs.load(), 1);
}

TEST(Threads, ThreadsMadeElsewhereHaveTheirOwnLastErrorAndWaits)
{
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE eventHandle = event;
    // Set before the thread starts: it must not inherit the 5, and its own 6 must not replace it.
    SetLastError(5);
    DWORD initial = 1, after = 0, waited = 0;
    std::thread foreign([&] {
        initial = GetLastError();
        SetLastError(6);
        waited = WaitForSingleObject(eventHandle, INFINITE);
        after = GetLastError();
    });
    // Lets the thread block in its wait first, so that the 6 it reads back has lasted through a
    // real sleep and wake-up.
    EXPECT_TRUE(handset::test::SettleThreads());
    SetEvent(event);
    foreign.join();
    EXPECT_EQ(initial, 0u);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(after, 6u);
    EXPECT_EQ(GetLastError(), 5u);
}

// The start routine's error must reach the terminate handler as it was
// thrown: nothing in between catches it.
TEST(ThreadsDeathTest, ErrorOutOfTheStartRoutineReachesTheTerminateHandler)
{
    // This style runs the test program afresh for the child process, which matters because the
    // statement starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the replaced terminate handler and the exit do not
    // touch the other tests.
    EXPECT_EXIT(
        {
            std::set_terminate([] {
                try {
                    // Rethrows the uncaught error that brought the handler here, to get at its
                    // type and text.
                    throw;
                } catch (const std::runtime_error &error) {
                    std::fprintf(stderr, "terminate saw: %s\n", error.what());
                } catch (...) {
                    std::fprintf(stderr, "terminate saw something else\n");
                }
                // A terminate handler must not return. This ends the child at once with code 3,
                // which the expectation tells apart from an abort.
                std::_Exit(3);
            });
            HANDLE thread = CreateThread(
                nullptr, 0, [](LPVOID) -> DWORD { throw std::runtime_error("raised in the thread"); }, nullptr, 0, nullptr);
            WaitForSingleObject(thread, INFINITE);
        },
        testing::ExitedWithCode(3), "terminate saw: raised in the thread");
}

} // namespace
