/*
 * Blocks threads on waitable objects and wakes them, all under the one core lock. WaitForObjects
 * first tries to take an object at once; failing that, it links a block on its own stack into each
 * object's waiter list and, with a timeout, into the deadline map, then sleeps. NotifyLocked ends
 * the wait when an object can be taken, ExpireWaitsLocked when its deadline has passed, and a
 * waiter on the real clock can also time itself out. Each of these goes through
 * CompleteWaitLocked, which unlinks the block before its stack frame can go away.
 */
#include "wait_core.h"

#include <algorithm>
#include <chrono>

#include "handset/diag.h"
#include "thread_object.h"

namespace handset::kernel {

struct WaitCoreAccess {
    static std::vector<WaitBlock *> &Waiters(Waitable &object) { return object.waiters_; }
};

Core &TheCore()
{
    static Core *core = new Core;
    return *core;
}

ULONGLONG RealTicks()
{
    using namespace std::chrono;
    // WaitForObjects turns deadlines back into steady_clock time points, so both must keep this
    // clock, epoch and unit.
    return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ULONGLONG ClockNow()
{
    Core &core = TheCore();
    return core.virtualMode.load(std::memory_order_acquire) ? core.virtualTicks.load(std::memory_order_acquire)
                                                            : RealTicks();
}

void CountRunningLocked(ThreadObject &thread)
{
    // The flag makes counting idempotent: two calls in a row add one, and a single uncount takes
    // it away.
    if (!thread.counted) {
        thread.counted = true;
        ++TheCore().running;
    }
}

void UncountLocked(ThreadObject &thread)
{
    if (thread.counted) {
        thread.counted = false;
        Core &core = TheCore();
        if (--core.running == 0) core.settled.notify_all();
    }
}

void CompleteWaitLocked(WaitBlock &block, DWORD result)
{
    // std::erase drops every entry equal to the block, so an object listed twice in one wait
    // leaves no dangling pointer.
    for (std::size_t i = 0; i < block.count; ++i) std::erase(WaitCoreAccess::Waiters(*block.objects[i]), &block);
    // timedEntry is set only together with a deadline; erasing it without one would use an unset
    // iterator.
    if (block.deadline != kNoDeadline) TheCore().timedWaits.erase(block.timedEntry);
    block.done = true;
    block.result = result;
    CountRunningLocked(*block.thread);
    block.thread->wake.notify_one();
}

void ExpireWaitsLocked(ULONGLONG now)
{
    auto &timed = TheCore().timedWaits;
    while (!timed.empty() && timed.begin()->first <= now) CompleteWaitLocked(*timed.begin()->second, WAIT_TIMEOUT);
}

// Blocks hold raw pointers to their objects, so an object must outlive its waits; the calls in
// waits.cpp keep shared pointers for this.
Waitable::~Waitable() { HANDSET_DEBUG_ASSERT(waiters_.empty()); }

void Waitable::Notify()
{
    // The mutex is not recursive: a caller that already holds it must use NotifyLocked.
    std::lock_guard lock(TheCore().lock);
    NotifyLocked();
}

void Waitable::NotifyLocked()
{
    // Completing a wait removes it from this list, so the index only moves
    // past waits that stay.
    for (std::size_t k = 0; k < waiters_.size();) {
        WaitBlock &block = *waiters_[k];
        std::size_t found = block.count;
        for (std::size_t j = 0; j < block.count; ++j) {
            if (block.objects[j]->IsSignalledFor(*block.thread)) {
                found = j;
                break;
            }
        }
        if (found == block.count) {
            ++k;
            continue;
        }
        // Taken on the waiter's behalf before the next waiter is tested, so that one sees the
        // changed state. Waiters are tried oldest first, and the lowest signalled index wins:
        // index 2 yields WAIT_OBJECT_0 + 2.
        const bool abandoned = block.objects[found]->Acquire(*block.thread);
        CompleteWaitLocked(block, (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(found));
    }
}

DWORD WaitForObjects(Waitable *const *objects, std::size_t count, DWORD milliseconds)
{
    ThreadObject &self = CurrentThread();
    Core &core = TheCore();
    std::unique_lock lock(core.lock);
    for (std::size_t i = 0; i < count; ++i) {
        if (objects[i]->IsSignalledFor(self)) {
            const bool abandoned = objects[i]->Acquire(self);
            return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
        }
    }
    if (milliseconds == 0) return WAIT_TIMEOUT;

    WaitBlock block;
    block.thread = &self;
    block.objects = objects;
    block.count = count;
    for (std::size_t i = 0; i < count; ++i) WaitCoreAccess::Waiters(*objects[i]).push_back(&block);
    if (milliseconds != INFINITE) {
        block.deadline = ClockNow() + milliseconds;
        block.timedEntry = core.timedWaits.emplace(block.deadline, &block);
    }
    // From here the thread counts as idle; if it was the last one running, this signals settled.
    UncountLocked(self);
    while (!block.done) {
        // The deadline and the clock's mode may change while this waits
        // (a test switching clocks or setting the tick count).
        if (block.deadline != kNoDeadline && !core.virtualMode.load()) {
            const std::chrono::steady_clock::time_point until{std::chrono::milliseconds(block.deadline)};
            self.wake.wait_until(lock, until);
            // Another thread may have completed the wait, or the clock mode or deadline may have
            // changed, before the lock was regained, so all are tested again.
            if (!block.done && !core.virtualMode.load() && RealTicks() >= block.deadline)
                CompleteWaitLocked(block, WAIT_TIMEOUT);
        } else {
            self.wake.wait(lock);
        }
    }
    // A thread the layer did not make counts only while it is being woken.
    if (!self.layerMade) UncountLocked(self);
    return block.result;
}

} // namespace handset::kernel
