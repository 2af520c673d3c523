// The one platform clock: the host's monotonic and real-time clocks by
// default, virtual time under a test. Waits and wake-ups share the kernel's
// lock, so moving the clock ends them in deadline order.
#include <time.h>

#include <chrono>
#include <thread>

#include "handset/diag.h"
#include "handset/kernel.h"
#include "handset/test/clock.h"
#include "thread_object.h"
#include "wait_core.h"

namespace handset::kernel {
namespace {

// FILETIME of 1970-01-01 00:00:00 UTC.
constexpr ULONGLONG kUnixEpochFileTime = 116444736000000000ULL;
// FILETIME counts in units of 100 ns, so 10000 of them make one millisecond of the tick count.
constexpr ULONGLONG kFileTimePerMillisecond = 10000;

// How long settling waits in real time before it gives up.
constexpr std::chrono::seconds kSettleLimit{30};

// Read and written without the kernel's lock, hence atomics. biasSet is kept apart from bias
// because 0 is a valid bias and can't stand for "not set".
struct TimeSettings {
    std::atomic<bool> biasSet{false};
    std::atomic<LONG> bias{0};
    std::atomic<bool (*)(LONG *)> deviceBias{nullptr};
    std::atomic<bool (*)(LONGLONG *)> deviceCalendarOffset{nullptr};
};

TimeSettings &Settings()
{
    // Never deleted, so a thread still running while the process exits can go on reading it.
    static TimeSettings *settings = new TimeSettings;
    return *settings;
}

ULONGLONG RealSystemTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    ULONGLONG value = kUnixEpochFileTime + static_cast<ULONGLONG>(now.tv_sec) * 10000000ULL +
                      static_cast<ULONGLONG>(now.tv_nsec) / 100;
    // The offset is in FILETIME units and may be negative: the cast wraps, and the unsigned
    // addition then subtracts. An offset of -10000 moves the result back by one millisecond.
    LONGLONG offset = 0;
    if (auto source = Settings().deviceCalendarOffset.load(); source && source(&offset))
        value += static_cast<ULONGLONG>(offset);
    return value;
}

ULONGLONG VirtualSystemTimeLocked()
{
    // calendarBase is the date at the moment the tick count stood at calendarTick; the date
    // follows from the ticks passed since. With calendarTick 1000 and 1500 ticks now, the result
    // is calendarBase + 5000000, half a second later. The pair must change together, under the
    // lock.
    Core &core = TheCore();
    return core.calendarBase + (core.virtualTicks.load() - core.calendarTick) * kFileTimePerMillisecond;
}

// Moves every deadline so that it keeps its distance to the clock across a
// change of the clock's origin (a switch of mode, a new tick count).
void RebaseDeadlinesLocked(ULONGLONG oldNow, ULONGLONG newNow)
{
    // A deadline 1000 ahead of oldNow ends up 1000 ahead of newNow; one already past becomes
    // newNow, so it is due at once and the unsigned subtraction can't wrap.
    Core &core = TheCore();
    auto moved = [&](ULONGLONG deadline) { return newNow + (deadline > oldNow ? deadline - oldNow : 0); };

    std::multimap<ULONGLONG, WaitBlock *> waits;
    for (auto &[deadline, block] : core.timedWaits) {
        block->deadline = moved(deadline);
        // The block keeps an iterator to its own entry. Swapping the maps below leaves iterators
        // valid, so it then points into core.timedWaits; copying the map instead would leave it
        // dangling.
        block->timedEntry = waits.emplace(block->deadline, block);
        // A thread asleep until its old deadline has to wake to take up the new one.
        block->thread->wake.notify_one();
    }
    core.timedWaits.swap(waits);

    std::multimap<ULONGLONG, WakeupEntry> wakeups;
    for (auto &[tick, entry] : core.wakeups) {
        const clock::WakeupId id = entry.id;
        core.wakeupIndex[id] = wakeups.emplace(moved(tick), std::move(entry));
    }
    core.wakeups.swap(wakeups);
    core.serviceWake.notify_all();
}

// Real time: the clock's own thread fires the wake-ups when they fall due.
void RunWakeupService()
{
    Core &core = TheCore();
    std::unique_lock lock(core.lock);
    for (;;) {
        // Under virtual time the thread that moves the clock runs the wake-ups, so this one only
        // sleeps. Every wait here ends in `continue`: mode, list and time are looked at afresh,
        // which makes a spurious or outdated notify harmless.
        if (core.virtualMode.load() || core.wakeups.empty()) {
            core.serviceWake.wait(lock);
            continue;
        }
        const ULONGLONG now = RealTicks();
        if (core.wakeups.begin()->first > now) {
            // Ticks are taken as milliseconds since the steady clock's own epoch, so RealTicks has
            // to count from that same origin.
            const std::chrono::steady_clock::time_point until{std::chrono::milliseconds(core.wakeups.begin()->first)};
            core.serviceWake.wait_until(lock, until);
            continue;
        }
        std::vector<WakeupEntry> due = TakeDueWakeupsLocked(now);
        // RunDueWakeups takes the lock itself for each entry, and the callbacks must run without
        // it.
        lock.unlock();
        RunDueWakeups(due);
        lock.lock();
    }
}

void StartWakeupServiceLocked()
{
    Core &core = TheCore();
    // The flag is plain because callers hold the lock. The thread is started once, whatever the
    // mode, and its loop has no exit, so it is detached.
    if (core.serviceStarted) return;
    core.serviceStarted = true;
    std::thread(RunWakeupService).detach();
}

// Moves virtual time to `tick` and ends what falls due. False when the
// clock is not virtual.
bool MoveVirtualClockTo(ULONGLONG tick, bool toTarget, ULONGLONG target)
{
    // With toTarget false the clock jumps straight to `tick`. With it true `tick` is ignored and
    // the clock goes to the next deadline or to `target`, whichever is first: at 1000 with target
    // 1500 and a deadline at 1200 it stops at 1200. The max keeps an overdue deadline from turning
    // the clock back.
    Core &core = TheCore();
    std::vector<WakeupEntry> due;
    {
        std::lock_guard lock(core.lock);
        if (!core.virtualMode.load()) return false;
        ULONGLONG next = tick;
        if (toTarget) {
            const ULONGLONG earliest = EarliestDeadlineLocked();
            next = earliest < target ? std::max(earliest, core.virtualTicks.load()) : target;
        }
        // The new time is stored before anything is ended, so woken threads and callbacks already
        // read it.
        core.virtualTicks.store(next);
        ExpireWaitsLocked(next);
        due = TakeDueWakeupsLocked(next);
    }
    RunDueWakeups(due);
    return true;
}

ULONGLONG VirtualNow() { return TheCore().virtualTicks.load(); }

} // namespace

std::vector<WakeupEntry> TakeDueWakeupsLocked(ULONGLONG now)
{
    // Taking an entry out moves its id from wakeupIndex to dueWakeups in one locked step, so
    // CancelWakeup still finds it before it fires. The result is in deadline order, and equal
    // ticks keep the order in which they were scheduled.
    Core &core = TheCore();
    std::vector<WakeupEntry> due;
    while (!core.wakeups.empty() && core.wakeups.begin()->first <= now) {
        auto first = core.wakeups.begin();
        core.wakeupIndex.erase(first->second.id);
        core.dueWakeups.insert(first->second.id);
        due.push_back(std::move(first->second));
        core.wakeups.erase(first);
    }
    return due;
}

void RunDueWakeups(std::vector<WakeupEntry> &due)
{
    // Fires the entries one after another on the calling thread. Each id goes from dueWakeups to
    // runningWakeups under the lock, but `fire` runs without it, so a callback may itself schedule
    // or cancel wake-ups.
    Core &core = TheCore();
    for (WakeupEntry &entry : due) {
        {
            std::lock_guard lock(core.lock);
            // Cancelled after it was taken out.
            if (core.dueWakeups.erase(entry.id) == 0) continue;
            core.runningWakeups.emplace(entry.id, std::this_thread::get_id());
        }
        entry.fire();
        {
            std::lock_guard lock(core.lock);
            core.runningWakeups.erase(entry.id);
        }
        core.wakeupFinished.notify_all();
    }
}

ULONGLONG EarliestDeadlineLocked()
{
    Core &core = TheCore();
    // Stays kNoDeadline when neither waits nor wake-ups are pending; callers compare it as a time,
    // so it must lie beyond any real deadline.
    ULONGLONG earliest = kNoDeadline;
    if (!core.timedWaits.empty()) earliest = core.timedWaits.begin()->first;
    if (!core.wakeups.empty()) earliest = std::min(earliest, core.wakeups.begin()->first);
    return earliest;
}

// Waits until no thread counts as running. The caller itself does not count.
bool SettleThreads()
{
    Core &core = TheCore();
    ThreadObject &self = CurrentThread();
    std::unique_lock lock(core.lock);
    // A caller left in the count would keep it above 0 until the limit ran out.
    UncountLocked(self);
    // Measured on the host's steady clock, since virtual time stands still while this waits.
    const auto limit = std::chrono::steady_clock::now() + kSettleLimit;
    if (core.settled.wait_until(lock, limit, [&] { return core.running == 0; })) return true;
    const int running = core.running;
    lock.unlock();
    DebugLog("clock: %d thread(s) did not come back to a wait within %lld s", running,
             static_cast<long long>(kSettleLimit.count()));
    return false;
}

} // namespace handset::kernel

namespace handset::clock {

using kernel::TheCore;

ULONGLONG Now() { return kernel::ClockNow(); }

bool IsVirtual() { return TheCore().virtualMode.load(); }

ULONGLONG SystemTimeNow()
{
    // The device's calendar offset may read a file: never under the lock.
    {
        std::lock_guard lock(TheCore().lock);
        if (TheCore().virtualMode.load()) return kernel::VirtualSystemTimeLocked();
    }
    return kernel::RealSystemTime();
}

LONG TimeZoneBias()
{
    auto &settings = kernel::Settings();
    // An explicitly set bias comes first, then the device's, then the host's zone. The result is
    // UTC minus local time in minutes: a host two hours east has tm_gmtoff 7200, which gives -120.
    if (settings.biasSet.load()) return settings.bias.load();
    LONG minutes = 0;
    if (auto source = settings.deviceBias.load(); source && source(&minutes)) return minutes;
    // The host's zone at the clock's present instant (so a virtual date gets
    // that date's daylight-saving rule).
    const ULONGLONG now = SystemTimeNow();
    const time_t seconds = now >= kernel::kUnixEpochFileTime
                               ? static_cast<time_t>((now - kernel::kUnixEpochFileTime) / 10000000ULL)
                               : 0;
    tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    return static_cast<LONG>(-local.tm_gmtoff / 60);
}

WakeupId ScheduleWakeup(ULONGLONG tick, std::function<void()> fire)
{
    kernel::Core &core = TheCore();
    std::lock_guard lock(core.lock);
    const WakeupId id = core.nextWakeupId++;
    core.wakeupIndex[id] = core.wakeups.emplace(tick, kernel::WakeupEntry{id, std::move(fire)});
    // Started under virtual time too, where it idles, so it is there when the real clock returns.
    // The notify that follows makes it look again, as the new entry may be earlier than the one it
    // sleeps for.
    kernel::StartWakeupServiceLocked();
    core.serviceWake.notify_all();
    return id;
}

bool CancelWakeup(WakeupId id)
{
    // True means the callback will not run; false means that it ran, is running in this very
    // thread, or the id is unknown. Since this can wait for a callback on another thread, the
    // caller must not hold a lock which that callback needs.
    kernel::Core &core = TheCore();
    std::unique_lock lock(core.lock);
    if (auto found = core.wakeupIndex.find(id); found != core.wakeupIndex.end()) {
        core.wakeups.erase(found->second);
        core.wakeupIndex.erase(found);
        return true;
    }
    // Taken out as due but not yet fired: RunDueWakeups skips an entry whose id is gone from this
    // set.
    if (core.dueWakeups.erase(id) != 0) return true;
    // Firing now on another thread: wait for its end. A wake-up cancelling
    // itself from inside returns at once.
    auto running = core.runningWakeups.find(id);
    if (running != core.runningWakeups.end() && running->second != std::this_thread::get_id())
        core.wakeupFinished.wait(lock, [&] { return core.runningWakeups.count(id) == 0; });
    return false;
}

void SetDeviceTimeSource(const DeviceTimeSource &source)
{
    kernel::Settings().deviceBias.store(source.timeZoneBias);
    kernel::Settings().deviceCalendarOffset.store(source.calendarOffset);
}

} // namespace handset::clock

namespace handset::test {

using kernel::TheCore;

bool UseVirtualClock(DWORD tickCount, const SYSTEMTIME &utc)
{
    FILETIME calendar;
    if (!SystemTimeToFileTime(&utc, &calendar)) return false;
    kernel::Core &core = TheCore();
    std::lock_guard lock(core.lock);
    // Read before the mode changes, as the old deadlines were set against this clock. The ticks
    // are then stored before the mode, so a reader that sees virtual mode without the lock finds
    // the new tick count.
    const ULONGLONG oldNow = kernel::ClockNow();
    core.virtualTicks.store(tickCount);
    core.virtualMode.store(true);
    core.calendarBase = (static_cast<ULONGLONG>(calendar.dwHighDateTime) << 32) | calendar.dwLowDateTime;
    core.calendarTick = tickCount;
    kernel::RebaseDeadlinesLocked(oldNow, tickCount);
    return true;
}

void UseVirtualClock()
{
    // The device's calendar offset may read a file: before the lock.
    const ULONGLONG calendar = kernel::RealSystemTime();
    kernel::Core &core = TheCore();
    std::lock_guard lock(core.lock);
    if (core.virtualMode.load()) return;
    const ULONGLONG now = kernel::RealTicks();
    core.calendarBase = calendar;
    core.calendarTick = now;
    core.virtualTicks.store(now);
    core.virtualMode.store(true);
    // The time does not jump, so future deadlines keep their values; the call is made for its
    // notifies, which bring sleepers over to the new mode.
    kernel::RebaseDeadlinesLocked(now, now);
}

void UseRealClock()
{
    kernel::Core &core = TheCore();
    std::lock_guard lock(core.lock);
    if (!core.virtualMode.load()) return;
    const ULONGLONG oldNow = core.virtualTicks.load();
    core.virtualMode.store(false);
    kernel::RebaseDeadlinesLocked(oldNow, kernel::RealTicks());
}

bool VirtualClockActive() { return TheCore().virtualMode.load(); }

bool SetVirtualTickCount(DWORD tickCount)
{
    kernel::Core &core = TheCore();
    std::lock_guard lock(core.lock);
    if (!core.virtualMode.load()) return false;
    // Example: calendarTick 1000 and oldNow 3500 add 2500 ms to calendarBase before the new count
    // becomes the anchor. Without that step the date would fall back to where it was last set.
    const ULONGLONG oldNow = core.virtualTicks.load();
    core.virtualTicks.store(tickCount);
    // The calendar goes on from where it stood.
    core.calendarBase += (oldNow - core.calendarTick) * kernel::kFileTimePerMillisecond;
    core.calendarTick = tickCount;
    kernel::RebaseDeadlinesLocked(oldNow, tickCount);
    return true;
}

bool SetVirtualSystemTime(const SYSTEMTIME &utc)
{
    FILETIME calendar;
    if (!SystemTimeToFileTime(&utc, &calendar)) return false;
    kernel::Core &core = TheCore();
    std::lock_guard lock(core.lock);
    if (!core.virtualMode.load()) return false;
    core.calendarBase = (static_cast<ULONGLONG>(calendar.dwHighDateTime) << 32) | calendar.dwLowDateTime;
    // Only the date is anchored anew. The tick count stays, so pending waits and wake-ups are not
    // touched.
    core.calendarTick = core.virtualTicks.load();
    return true;
}

bool SetVirtualLocalTime(const SYSTEMTIME &local)
{
    FILETIME localTime, utc;
    SYSTEMTIME utcTime;
    if (!SystemTimeToFileTime(&local, &localTime) || !LocalFileTimeToFileTime(&localTime, &utc) ||
        !FileTimeToSystemTime(&utc, &utcTime))
        return false;
    // Also false when the clock is not virtual, which is checked there.
    return SetVirtualSystemTime(utcTime);
}

void SetTimeZoneBias(LONG minutes)
{
    // The value goes in before the flag, so a reader that sees the flag gets this bias and not an
    // earlier one.
    kernel::Settings().bias.store(minutes);
    kernel::Settings().biasSet.store(true);
}

void ResetTimeZoneBias() { kernel::Settings().biasSet.store(false); }

bool AdvanceClock(DWORD milliseconds)
{
    if (!TheCore().virtualMode.load()) return false;
    // One jump: everything due on the way ends with the clock already at the target. The sum is 64
    // bits wide, so it does not wrap at the DWORD limit.
    const ULONGLONG target = kernel::VirtualNow() + milliseconds;
    return kernel::MoveVirtualClockTo(target, false, target);
}

bool AdvanceClockAndSettle(DWORD milliseconds)
{
    if (!TheCore().virtualMode.load()) return false;
    // Lets busy threads reach their waits first, so that their deadlines are known before the
    // clock moves.
    bool settled = kernel::SettleThreads();
    const ULONGLONG target = kernel::VirtualNow() + milliseconds;
    for (;;) {
        // Goes deadline by deadline and settles after each, so a thread woken at 1200 on the way
        // to 1500 can wait again until 1300 and still be served in order.
        if (!kernel::MoveVirtualClockTo(0, true, target)) return false;
        settled = kernel::SettleThreads() && settled;
        std::lock_guard lock(TheCore().lock);
        // At the target a woken thread may have set a deadline that is already due, so the loop
        // goes on until the next one lies beyond it.
        if (kernel::VirtualNow() >= target && kernel::EarliestDeadlineLocked() > target) break;
    }
    return settled;
}

bool SettleThreads() { return kernel::SettleThreads(); }

} // namespace handset::test
