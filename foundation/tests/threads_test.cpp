// The foundation on several threads at once; also run under the thread
// sanitizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/allocation.h"
#include "foundation/module_object.h"
#include "foundation/tests/test_support.h"
#include "foundation/try_chain.h"
#include "handset/kernel.h"

namespace {

using foundation_test::TracedError;
using Journal = std::vector<std::string>;

[[noreturn]] void Raise(Journal &journal, DWORD id) { ThrowException(new TracedError(journal, id)); }

void Caught(Journal &journal, const char *where, CYxException *e)
{
    journal.push_back(std::string(where) + " caught " + std::to_string(e->messageId));
}

// Each thread has its own chain: a TRY open on one thread is not the top of
// another, and an error raised on one reaches only its own handler.
struct ThreadRun {
    HANDLE ready;    // set by the first thread inside its TRY
    HANDLE done;     // set by the second thread when its error was handled
    Journal first;
    Journal second;
};

DWORD WINAPI FirstThread(LPVOID parameter)
{
    auto *run = static_cast<ThreadRun *>(parameter);
    YX_TRY {
        SetEvent(run->ready);
        WaitForSingleObject(run->done, INFINITE);
        Raise(run->first, 1);
    } YX_CATCH(e) {
        Caught(run->first, "first", e);
    } YX_END_TRY
    run->first.push_back(GetTryTop() == nullptr ? "chain empty" : "link left");
    return 0;
}

DWORD WINAPI SecondThread(LPVOID parameter)
{
    auto *run = static_cast<ThreadRun *>(parameter);
    WaitForSingleObject(run->ready, INFINITE);
    run->second.push_back(GetTryTop() == nullptr ? "chain empty" : "sees another thread's link");
    YX_TRY {
        Raise(run->second, 2);
    } YX_CATCH(e) {
        Caught(run->second, "second", e);
    } YX_END_TRY
    SetEvent(run->done);
    return 0;
}

TEST(TryChain, ThreadsHaveIndependentChains)
{
    ThreadRun run;
    run.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    run.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(run.ready, nullptr);
    ASSERT_NE(run.done, nullptr);
    HANDLE threads[2] = {CreateThread(nullptr, 0, FirstThread, &run, 0, nullptr),
                         CreateThread(nullptr, 0, SecondThread, &run, 0, nullptr)};
    for (HANDLE thread : threads) {
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    CloseHandle(run.ready);
    CloseHandle(run.done);
    EXPECT_EQ(run.first, (Journal{"first caught 1", "deleted 1", "chain empty"}));
    EXPECT_EQ(run.second, (Journal{"chain empty", "second caught 2", "deleted 2"}));
}

// All threads raise the one static out-of-memory error, read its text and
// allocate at the same time; nothing of it may be written meanwhile.
struct OutOfMemoryRun {
    HANDLE start;   // manual reset: every thread begins at once
    int matches[4] = {};
};

struct ThreadSlot {
    OutOfMemoryRun *run;
    int index;
};

DWORD WINAPI RaiseOutOfMemoryOnThread(LPVOID parameter)
{
    auto *slot = static_cast<ThreadSlot *>(parameter);
    WaitForSingleObject(slot->run->start, INFINITE);
    for (int i = 0; i < 50; ++i) {
        ModuleFree(ModuleAllocate(8));
        YX_TRY {
            RaiseOutOfMemory();
        } YX_CATCH(e) {
            WCHAR text[CYxException::kTextChars];
            if (e == &ModuleOutOfMemoryError() && e->GetErrorMessage(text, CYxException::kTextChars) &&
                text[0] != 0)
                ++slot->run->matches[slot->index];
        } YX_END_TRY
    }
    return 0;
}

TEST(OutOfMemory, SharedByThreads)
{
    OutOfMemoryRun run;
    run.start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(run.start, nullptr);
    ThreadSlot slots[4];
    HANDLE threads[4];
    for (int i = 0; i < 4; ++i) {
        slots[i] = {&run, i};
        threads[i] = CreateThread(nullptr, 0, RaiseOutOfMemoryOnThread, &slots[i], 0, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    SetEvent(run.start);
    for (HANDLE thread : threads) {
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    CloseHandle(run.start);
    for (int count : run.matches)
        EXPECT_EQ(count, 50);
}

} // namespace
