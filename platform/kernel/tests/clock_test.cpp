// The platform clock: virtual time, deadlines, the tick wrap, settling.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "kernel_test_support.h"

using kernel_test::Date;
using kernel_test::Handle;
using kernel_test::Thread;
using handset::test::AdvanceClock;
using handset::test::AdvanceClockAndSettle;

namespace {

// Moves the kernel's clock by hand and checks at which tick sleeps and timed waits end. Most tests
// put up a VirtualClock, start threads that block on it, then advance: AdvanceClockAndSettle stops
// at the deadlines on the way, AdvanceClock goes in one step. Woken threads leave their tick in a
// TickLog, an atomic or their exit code, and a wait of 0 on the thread's handle tells whether it
// still runs. The last two tests need the host's clock, so no virtual clock may be left over.
const SYSTEMTIME kStart = Date(2024, 2, 28, 23, 59, 0);

// Ticks a thread saw, in order.
class TickLog {
public:
    // Called by a thread right after it wakes. The tick is read under the lock, so entries stand
    // in the order of their readings.
    void Add()
    {
        std::lock_guard lock(mutex_);
        ticks_.push_back(GetTickCount());
    }
    // Gives a copy made under the lock, so a test can compare it while threads are still running.
    std::vector<DWORD> Ticks()
    {
        std::lock_guard lock(mutex_);
        return ticks_;
    }

private:
    std::mutex mutex_;
    std::vector<DWORD> ticks_;
};

TEST(VirtualClock, SleepEndsOnlyWhenTheClockPassesItsDeadline)
{
    handset::test::VirtualClock clock(1000, kStart);
    TickLog log;
    // The thread object is declared after the clock and the log and is therefore destroyed before
    // them.
    Thread sleeper([&] {
        Sleep(100);
        log.Add();
        return 0u;
    });
    // No settling comes first, so the advance itself must let the new thread reach its Sleep at
    // tick 1000. The deadline is then 1100, and 1099 is one tick short of it.
    ASSERT_TRUE(AdvanceClockAndSettle(99));
    EXPECT_TRUE(log.Ticks().empty());
    EXPECT_EQ(GetTickCount(), 1099u);
    // Reaching the deadline is enough: 1099 + 1 = 1100 ends the sleep.
    ASSERT_TRUE(AdvanceClockAndSettle(1));
    EXPECT_EQ(log.Ticks(), std::vector<DWORD>{1100});
}

TEST(VirtualClock, TimedWaitsEndAtTheirDeadlineOrOnTheSignal)
{
    struct Row {
        DWORD timeout;
        DWORD setAt;  // 0: never
        DWORD result;
        // The clock starts at 0 in each row, so this is the tick and the elapsed time at once.
        DWORD endedAt;
    };
    // In the third row signal and deadline fall on the same tick. The advance to 50 settles before
    // SetEvent runs, so the wait has already timed out and the signal comes too late.
    const Row rows[] = {{50, 0, WAIT_TIMEOUT, 50}, {50, 30, WAIT_OBJECT_0, 30}, {50, 50, WAIT_TIMEOUT, 50},
                        {INFINITE, 500, WAIT_OBJECT_0, 500}};
    for (const Row &row : rows) {
        handset::test::VirtualClock clock(0, kStart);
        Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        HANDLE handle = event;
        std::atomic<DWORD> endedAt{0};
        Thread waiter([&, handle] {
            const DWORD result = WaitForSingleObject(handle, row.timeout);
            endedAt = GetTickCount();
            return result;
        });
        // The way to the end is split into all but one tick and the last one, which shows that the
        // wait does not end early. For a signal at 30 the waiter is still blocked at 29.
        if (row.setAt) {
            ASSERT_TRUE(AdvanceClockAndSettle(row.setAt - 1));
            EXPECT_EQ(WaitForSingleObject(waiter.handle(), 0), WAIT_TIMEOUT) << row.timeout << "/" << row.setAt;
            ASSERT_TRUE(AdvanceClockAndSettle(1));
            SetEvent(event);
        } else {
            // A row without a signal needs a finite timeout, since the clock is moved by just that
            // amount.
            ASSERT_TRUE(AdvanceClockAndSettle(row.timeout - 1));
            EXPECT_EQ(WaitForSingleObject(waiter.handle(), 0), WAIT_TIMEOUT) << row.timeout;
            ASSERT_TRUE(AdvanceClockAndSettle(1));
        }
        EXPECT_EQ(waiter.Join(), row.result) << row.timeout << "/" << row.setAt;
        EXPECT_EQ(endedAt.load(), row.endedAt) << row.timeout << "/" << row.setAt;
    }
}

TEST(VirtualClock, TickCountWrapsAt32Bits)
{
    // The count is 16 ticks short of the wrap. Sleep(32) uses these up to reach 0 and ends 16
    // ticks later, at 0x10.
    handset::test::VirtualClock clock(0xFFFFFFF0u, kStart);
    const DWORD start = GetTickCount();
    TickLog log;
    Thread sleeper([&] {
        Sleep(32);
        log.Add();
        return 0u;
    });
    // The count is now 0x0F, far below its start, and the sleep must still not count as over.
    ASSERT_TRUE(AdvanceClockAndSettle(31));
    EXPECT_TRUE(log.Ticks().empty());
    ASSERT_TRUE(AdvanceClockAndSettle(1));
    EXPECT_EQ(log.Ticks(), std::vector<DWORD>{0x10u});
    // Elapsed time by unsigned difference, as callers compute it.
    EXPECT_EQ(GetTickCount() - start, 32u);
}

TEST(VirtualClock, AdvanceAndSettleStepsThroughEveryDeadline)
{
    handset::test::VirtualClock clock(0, kStart);
    TickLog log;
    // A poller as the camera worker is: 20 ms sleeps, five rounds.
    Thread poller([&] {
        // Each deadline exists only once the poller has woken from the one before. A single jump
        // to 100 would let the first sleep end at 100 instead of 20, with four sleeps still to
        // come.
        for (int round = 0; round < 5; ++round) {
            Sleep(20);
            log.Add();
        }
        return 0u;
    });
    ASSERT_TRUE(AdvanceClockAndSettle(100));
    EXPECT_EQ(log.Ticks(), (std::vector<DWORD>{20, 40, 60, 80, 100}));
}

TEST(VirtualClock, SettlingFollowsWakeUpsFromThreadToThread)
{
    handset::test::VirtualClock clock(0, kStart);
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE handle = event;
    TickLog log;
    Thread first([handle] {
        Sleep(10);
        SetEvent(handle);
        return 0u;
    });
    Thread second([&, handle] {
        WaitForSingleObject(handle, INFINITE);
        Sleep(5);
        log.Add();
        return 0u;
    });
    // The first thread wakes at 10 and sets the event. The second must start its Sleep(5) while
    // the clock still stands at 10, or it would end later than 15.
    ASSERT_TRUE(AdvanceClockAndSettle(20));
    EXPECT_EQ(log.Ticks(), std::vector<DWORD>{15});
}

TEST(VirtualClock, AdvanceWithoutSettlingEndsTheDueWaits)
{
    handset::test::VirtualClock clock(0, kStart);
    Thread sleeper([] {
        Sleep(10);
        return GetTickCount();
    });
    // AdvanceClock is used below, so the sleeper is brought into its Sleep first. The ten ticks
    // then count from 0.
    EXPECT_TRUE(handset::test::SettleThreads());
    ASSERT_TRUE(AdvanceClock(9));
    EXPECT_EQ(WaitForSingleObject(sleeper.handle(), 0), WAIT_TIMEOUT);
    ASSERT_TRUE(AdvanceClock(5));
    // One step: the sleeper wakes after the whole move.
    EXPECT_EQ(sleeper.Join(), 14u);
}

TEST(VirtualClock, SleepZeroOnlyYields)
{
    handset::test::VirtualClock clock(5, kStart);
    // This runs on the test's own thread, which is also the one that moves the clock. A sleep that
    // waited for virtual time here would never return.
    Sleep(0);
    EXPECT_EQ(GetTickCount(), 5u);
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(VirtualClock, SettingTheTickCountKeepsEveryDeadlinesDistance)
{
    handset::test::VirtualClock clock(1000, kStart);
    Thread sleeper([] {
        Sleep(100);
        return GetTickCount();
    });
    ASSERT_TRUE(AdvanceClockAndSettle(40));
    // At 1040 the sleep has 60 ticks left, and they stay 60 under the new count. 16 of them lead
    // to the wrap and 44 beyond it, which gives 0x2C.
    ASSERT_TRUE(handset::test::SetVirtualTickCount(0xFFFFFFF0u));
    ASSERT_TRUE(AdvanceClockAndSettle(59));
    EXPECT_EQ(WaitForSingleObject(sleeper.handle(), 0), WAIT_TIMEOUT);
    ASSERT_TRUE(AdvanceClockAndSettle(1));
    EXPECT_EQ(sleeper.Join(), 0x2Cu);
}

TEST(VirtualClock, ACalendarJumpMovesNoDeadline)
{
    handset::test::VirtualClock clock(0, kStart);
    Thread sleeper([] {
        Sleep(1000);
        return 0u;
    });
    EXPECT_TRUE(handset::test::SettleThreads());
    // The date jumps by more than a day while the tick count stays at 0, so the sleep still has
    // its full 1000 ticks to go.
    ASSERT_TRUE(handset::test::SetVirtualSystemTime(Date(2024, 3, 1, 8, 0, 0)));
    ASSERT_TRUE(AdvanceClockAndSettle(999));
    EXPECT_EQ(WaitForSingleObject(sleeper.handle(), 0), WAIT_TIMEOUT);
    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_EQ(now.wDay, 1);
    EXPECT_EQ(now.wSecond, 0);
    EXPECT_EQ(now.wMilliseconds, 999);
    ASSERT_TRUE(AdvanceClockAndSettle(1));
    EXPECT_EQ(sleeper.Join(), 0u);
    EXPECT_EQ(GetTickCount(), 1000u);
}

TEST(VirtualClock, CalendarMovesWithTheTicks)
{
    handset::test::VirtualClock clock(0, kStart);
    handset::test::SetTimeZoneBias(0);
    ASSERT_TRUE(AdvanceClock(61500));
    SYSTEMTIME now;
    GetSystemTime(&now);
    // 2024-02-28 23:59:00 + 61.5 s is the leap day.
    EXPECT_EQ(now.wYear, 2024);
    EXPECT_EQ(now.wMonth, 2);
    EXPECT_EQ(now.wDay, 29);
    // Days of the week count from Sunday as 0, so 4 is Thursday.
    EXPECT_EQ(now.wDayOfWeek, 4);
    EXPECT_EQ(now.wHour, 0);
    EXPECT_EQ(now.wMinute, 0);
    EXPECT_EQ(now.wSecond, 1);
    EXPECT_EQ(now.wMilliseconds, 500);
}

TEST(VirtualClock, WaitsKeepTheirRemainingTimeAcrossAClockSwitch)
{
    // Started under the host's clock, the wait has a minute to go, less the
    // moments until the switch; under virtual time it ends once the rest has
    // been advanced.
    Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE handle = event;
    Thread waiter([handle] { return WaitForSingleObject(handle, 60000); });
    EXPECT_TRUE(handset::test::SettleThreads());
    handset::test::VirtualClock clock(0, kStart);
    // The probe after this step leaves room for up to ten seconds spent under the host's clock
    // before the switch. Both steps add up to the full 60000, so the rest is covered however short
    // that time was.
    ASSERT_TRUE(AdvanceClockAndSettle(50000));
    EXPECT_EQ(WaitForSingleObject(waiter.handle(), 0), WAIT_TIMEOUT);
    ASSERT_TRUE(AdvanceClockAndSettle(10000));
    EXPECT_EQ(waiter.Join(), WAIT_TIMEOUT);
}

TEST(VirtualClock, HooksNeedVirtualTime)
{
    ASSERT_FALSE(handset::test::VirtualClockActive());
    EXPECT_FALSE(AdvanceClock(1));
    EXPECT_FALSE(AdvanceClockAndSettle(1));
    EXPECT_FALSE(handset::test::SetVirtualTickCount(0));
    EXPECT_FALSE(handset::test::SetVirtualSystemTime(kStart));
    // 2023 has no 29 February, so the start date is refused and the host's clock stays in charge.
    EXPECT_FALSE(handset::test::UseVirtualClock(0, Date(2023, 2, 29)));
    EXPECT_FALSE(handset::test::VirtualClockActive());
}

TEST(RealClock, TicksAndCalendarFollowTheHost)
{
    ASSERT_FALSE(handset::test::VirtualClockActive());
    const DWORD first = GetTickCount();
    const DWORD second = GetTickCount();
    // The unsigned difference stays right even if the host's count wraps between the two readings.
    EXPECT_LT(second - first, 1000u);

    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME file;
    ASSERT_TRUE(SystemTimeToFileTime(&now, &file));
    // Unix time is moved to the 1601 origin of FILETIME, so both sides count seconds from the same
    // moment.
    const ULONGLONG hostSeconds = static_cast<ULONGLONG>(time(nullptr)) + 11644473600ULL;
    const ULONGLONG seconds = kernel_test::Value(file) / 10000000ULL;
    // The smaller value is taken from the larger because an unsigned difference cannot go below
    // zero. Two seconds allow for the readings being taken one after the other.
    EXPECT_LE(seconds > hostSeconds ? seconds - hostSeconds : hostSeconds - seconds, 2u);
}

} // namespace
