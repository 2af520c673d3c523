// The thread-start failure hook: starts still to fail, for any thread.
#include <atomic>

#include "handset/test/threads.h"
#include "thread_object.h"

namespace {
std::atomic<DWORD> g_pending{0};
} // namespace

namespace handset::test {

void FailNextThreadStarts(DWORD count) { g_pending.store(count); }

} // namespace handset::test

namespace handset::kernel {

bool ConsumeThreadStartFailure()
{
    DWORD pending = g_pending.load(std::memory_order_relaxed);
    while (pending != 0) {
        if (g_pending.compare_exchange_weak(pending, pending - 1)) return true;
    }
    return false;
}

} // namespace handset::kernel
