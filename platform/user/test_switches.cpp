/*
 * Counts down forced failures: SetFailures stores a shared atomic count, and ConsumeFailure takes
 * one off for each true answer.
 */
#include "test_switches.h"

#include <atomic>

namespace handset::user {

namespace {
std::atomic<int> g_createWindowFailures{0};

std::atomic<int> &Counter(FailingCall) { return g_createWindowFailures; }
} // namespace

bool ConsumeFailure(FailingCall call)
{
    auto &counter = Counter(call);
    int left = counter.load();
    // A failed exchange reloads left, so two threads cannot both take the last failure.
    while (left > 0) {
        if (counter.compare_exchange_weak(left, left - 1)) return true;
    }
    return false;
}

void SetFailures(FailingCall call, int count) { Counter(call).store(count > 0 ? count : 0); }

} // namespace handset::user
