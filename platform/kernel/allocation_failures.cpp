// The allocation-failure hook: counts of allocations still to fail, for any
// thread and for the calling thread.
#include <atomic>

#include "handset/test/memory.h"

namespace {
std::atomic<DWORD> g_anyThread{0};
thread_local DWORD t_thisThread = 0;
} // namespace

namespace handset::test {

void FailNextAllocations(DWORD count) { g_anyThread.store(count); }

void FailNextAllocationsOnThisThread(DWORD count) { t_thisThread = count; }

DWORD PendingAllocationFailures() { return t_thisThread + g_anyThread.load(); }

bool ConsumeAllocationFailure()
{
    if (t_thisThread != 0) {
        --t_thisThread;
        return true;
    }
    DWORD pending = g_anyThread.load(std::memory_order_relaxed);
    while (pending != 0) {
        if (g_anyThread.compare_exchange_weak(pending, pending - 1)) return true;
    }
    return false;
}

} // namespace handset::test
