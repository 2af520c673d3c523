// The kernel's shared state: one lock over every wait, every waitable
// object's state, the virtual clock and the wake-ups, so that a wait checks
// and blocks atomically and the clock can end waits in deadline order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "clock.h"
#include "handset/kernel.h"
#include "kernel_wait.h"

namespace handset::kernel {

inline constexpr ULONGLONG kNoDeadline = ~0ULL;

// One thread's wait in progress; it lives on the waiting thread's stack.
struct WaitBlock {
    ThreadObject *thread = nullptr;
    Waitable *const *objects = nullptr;
    std::size_t count = 0;
    ULONGLONG deadline = kNoDeadline;
    std::multimap<ULONGLONG, WaitBlock *>::iterator timedEntry;
    bool done = false;
    DWORD result = WAIT_TIMEOUT;
};

struct WakeupEntry {
    clock::WakeupId id;
    std::function<void()> fire;
};

struct Core {
    std::mutex lock;

    // Waits with a deadline, by deadline on the platform clock.
    std::multimap<ULONGLONG, WaitBlock *> timedWaits;

    // Threads a wake-up set running that have not waited again yet.
    int running = 0;
    std::condition_variable settled;

    // The clock. virtualTicks is written under the lock, read without it.
    std::atomic<bool> virtualMode{false};
    std::atomic<ULONGLONG> virtualTicks{0};
    ULONGLONG calendarBase = 0;  // virtual UTC calendar (FILETIME units) at calendarTick
    ULONGLONG calendarTick = 0;

    // Wake-ups: by tick, and where each id sits while it waits to fire.
    std::multimap<ULONGLONG, WakeupEntry> wakeups;
    std::unordered_map<clock::WakeupId, std::multimap<ULONGLONG, WakeupEntry>::iterator> wakeupIndex;
    clock::WakeupId nextWakeupId = 1;
    std::set<clock::WakeupId> dueWakeups;      // taken out, not started
    std::map<clock::WakeupId, std::thread::id> runningWakeups;  // firing now, on that thread
    std::condition_variable wakeupFinished;
    std::condition_variable serviceWake;  // the real-time wake-up thread
    bool serviceStarted = false;
};

// Never destroyed: threads may still run while the process exits.
Core &TheCore();

// Milliseconds of the host's monotonic clock.
ULONGLONG RealTicks();
// Now() with the lock held or not (the value is atomic either way).
ULONGLONG ClockNow();

// Settling: a thread counts while a wake-up set it running.
void CountRunningLocked(ThreadObject &thread);
void UncountLocked(ThreadObject &thread);

// Ends a wait: removes it from its objects and the deadlines, stores the
// result, counts its thread as running and wakes it. Lock held.
void CompleteWaitLocked(WaitBlock &block, DWORD result);

// Ends every wait whose deadline is at or before `now`. Lock held.
void ExpireWaitsLocked(ULONGLONG now);

// Takes out the wake-ups due at `now` (tick order); run them with
// RunDueWakeups after unlocking.
std::vector<WakeupEntry> TakeDueWakeupsLocked(ULONGLONG now);
void RunDueWakeups(std::vector<WakeupEntry> &due);

// The earliest deadline of a wait or a wake-up, kNoDeadline when none.
ULONGLONG EarliestDeadlineLocked();

} // namespace handset::kernel
