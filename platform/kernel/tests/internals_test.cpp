// The kernel's internal interfaces, as the window system and the camera
// driver use them: wake-ups on the platform clock and waitable objects of
// their own.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "clock.h"
#include "handset/handset.h"
#include "handset/test/clock.h"
#include "kernel_names.h"
#include "kernel_wait.h"

namespace {

// Works on the kernel below its handle calls. Wake-ups are callbacks put on the clock for an
// absolute tick, and advancing virtual time runs them in between the threads' own deadlines. Queue
// takes part in a wait next to an ordinary event through the Waitable interface, by answering
// whether it is signalled and calling Notify on a change. The last two tests install process-wide
// hooks for device time and mutex names and must put them back, because later tests in the process
// would see them.
const SYSTEMTIME kStart{2024, 5, 0, 17, 8, 0, 0, 0};

// What happened, in order, with the tick it happened at.
class EventLog {
public:
    // Joins text and tick into one entry such as "sleeper@20", so a single comparison checks order
    // and time. The tick is read under the lock to keep both in step.
    void Add(const std::string &what)
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(what + "@" + std::to_string(GetTickCount()));
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

// CreateThread takes a plain function and one pointer, so a lambda with captures travels as the
// address of this object. Nothing is copied: the object has to live until the thread has ended,
// which is why the tests wait for the thread before they return.
struct ThreadBody {
    std::function<void()> run;
    static DWORD WINAPI Start(LPVOID self)
    {
        static_cast<ThreadBody *>(self)->run();
        return 0;
    }
};

TEST(ClockWakeups, FireInTickOrderAmongTheWaits)
{
    handset::test::VirtualClock clock(0, kStart);
    EventLog log;
    ThreadBody sleeper{[&] {
        Sleep(20);
        log.Add("sleeper");
    }};
    HANDLE thread = CreateThread(nullptr, 0, ThreadBody::Start, &sleeper, 0, nullptr);
    // Scheduled as 30, 10 and 25, so the expected order can only come from the due ticks.
    handset::clock::ScheduleWakeup(30, [&] { log.Add("wake-up 30"); });
    handset::clock::ScheduleWakeup(10, [&] { log.Add("wake-up 10"); });
    // A wake-up may schedule the next one, as a periodic timer does.
    handset::clock::ScheduleWakeup(25, [&] {
        log.Add("wake-up 25");
        // Runs while the clock stands at 25 and asks for 35, which still lies within the advance
        // to 40 and must fire in the same call. Callbacks therefore have to be free to call the
        // clock.
        handset::clock::ScheduleWakeup(handset::clock::Now() + 10, [&] { log.Add("wake-up 35"); });
    });
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(40));
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"wake-up 10@10", "sleeper@20", "wake-up 25@25",
                                                       "wake-up 30@30", "wake-up 35@35"}));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(ClockWakeups, ThreadsAWakeupReleasesAreSettledBeforeTheClockGoesOn)
{
    handset::test::VirtualClock clock(0, kStart);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EventLog log;
    ThreadBody waiter{[&] {
        WaitForSingleObject(event, INFINITE);
        log.Add("released");
        Sleep(5);
        log.Add("slept");
    }};
    HANDLE thread = CreateThread(nullptr, 0, ThreadBody::Start, &waiter, 0, nullptr);
    // The event is set at 10 and the clock must wait there until the released thread has logged
    // and begun its Sleep(5). Going straight on to 12 would log the release late and move the end
    // of the sleep past 15.
    handset::clock::ScheduleWakeup(10, [&] { SetEvent(event); });
    handset::clock::ScheduleWakeup(12, [&] { log.Add("wake-up 12"); });
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(20));
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"released@10", "wake-up 12@12", "slept@15"}));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(event);
}

TEST(ClockWakeups, CancelledOnesNeverFire)
{
    handset::test::VirtualClock clock(0, kStart);
    // The callbacks add 1 and 10, so the sum tells which of them ran: 10 is the kept one alone, 11
    // would be both.
    int fired = 0;
    const auto cancelled = handset::clock::ScheduleWakeup(10, [&] { ++fired; });
    const auto kept = handset::clock::ScheduleWakeup(10, [&] { fired += 10; });
    EXPECT_TRUE(handset::clock::CancelWakeup(cancelled));
    // A second cancel finds nothing pending and says so.
    EXPECT_FALSE(handset::clock::CancelWakeup(cancelled));
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(10));
    EXPECT_EQ(fired, 10);
    // A wake-up that has fired can no longer be cancelled either.
    EXPECT_FALSE(handset::clock::CancelWakeup(kept));
}

TEST(ClockWakeups, OneMayCancelItselfWhileItFires)
{
    handset::test::VirtualClock clock(0, kStart);
    handset::clock::WakeupId self = 0;
    // Starts as true, so the false at the end proves both that the callback ran and that the
    // cancel was refused.
    bool cancelled = true;
    // The callback reads the id through a reference. It is filled in by then, because virtual time
    // does not move before the advance below.
    self = handset::clock::ScheduleWakeup(10, [&] { cancelled = handset::clock::CancelWakeup(self); });
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(10));
    EXPECT_FALSE(cancelled);
}

TEST(ClockWakeups, KeepTheirDistanceAcrossANewTickCount)
{
    handset::test::VirtualClock clock(100, kStart);
    DWORD firedAt = 0;
    handset::clock::ScheduleWakeup(150, [&] { firedAt = GetTickCount(); });
    // The wake-up is 50 ticks away and stays so. One tick wraps the new count to 0 and the other
    // 49 bring it to 49, where the callback fires.
    ASSERT_TRUE(handset::test::SetVirtualTickCount(0xFFFFFFFFu));
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(49));
    EXPECT_EQ(firedAt, 0u);
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(1));
    EXPECT_EQ(firedAt, 49u);
}

TEST(ClockWakeups, UnderRealTimeTheClocksThreadFiresThem)
{
    ASSERT_FALSE(handset::clock::IsVirtual());
    // The callback runs on another thread, so the promise carries its tick over and get() blocks
    // until it has fired.
    std::promise<ULONGLONG> fired;
    const ULONGLONG due = handset::clock::Now();
    // Already due when it is scheduled, so the test does not have to wait for real time to pass.
    handset::clock::ScheduleWakeup(due, [&] { fired.set_value(handset::clock::Now()); });
    EXPECT_GE(fired.get_future().get(), due);
}

// A waitable object of another area: a queue that is signalled while it
// holds items, as a thread's message queue is.
class Queue final : public handset::kernel::Waitable {
public:
    const char *TypeName() const override { return "queue"; }
    // The answer is the same for every thread; the one asked about is ignored.
    bool IsSignalledFor(const handset::kernel::ThreadObject &) const override { return items_.load() > 0; }
    // The item is counted before Notify, so a wait that looks again on the notice finds the queue
    // signalled.
    void Post()
    {
        ++items_;
        Notify();
    }
    // A wait that ends on the queue does not remove the item. The waiter has to call this, or its
    // next wait would end on the same item again.
    void Take() { --items_; }

private:
    // Atomic because one thread posts while another checks and takes.
    std::atomic<int> items_{0};
};

TEST(Waitables, AnotherAreasObjectEndsAWaitWhenItIsNotified)
{
    handset::test::VirtualClock clock(0, kStart);
    Queue queue;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Kept for the whole test, since the array below holds only plain pointers.
    auto eventObject = handset::kernel::GetHandleObjectAs<handset::kernel::Waitable>(event);
    ASSERT_TRUE(eventObject);
    handset::kernel::Waitable *objects[] = {eventObject.get(), &queue};

    // Needs no lock: the waiter alone writes to it, and the test reads it after that thread has
    // ended.
    std::vector<DWORD> results;
    ThreadBody waiter{[&] {
        for (int round = 0; round < 3; ++round) {
            const DWORD result = handset::kernel::WaitForObjects(objects, 2, 100);
            results.push_back(result);
            if (result == WAIT_OBJECT_0 + 1) queue.Take();
        }
    }};
    HANDLE thread = CreateThread(nullptr, 0, ThreadBody::Start, &waiter, 0, nullptr);
    ASSERT_TRUE(handset::test::SettleThreads());
    queue.Post();
    // Lets the waiter take the item and enter its second round before the event is set. With both
    // signalled at once, the results could come in another order.
    ASSERT_TRUE(handset::test::SettleThreads());
    SetEvent(event);
    // The advance first lets the second round end on the event at tick 0. The third then finds
    // nothing signalled and times out at 100.
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(100));
    WaitForSingleObject(thread, INFINITE);
    EXPECT_EQ(results, (std::vector<DWORD>{WAIT_OBJECT_0 + 1, WAIT_OBJECT_0, WAIT_TIMEOUT}));
    CloseHandle(thread);
    CloseHandle(event);
}

TEST(Waitables, NoObjectsIsAPureTimeOut)
{
    handset::test::VirtualClock clock(0, kStart);
    DWORD result = 0, endedAt = 0;
    ThreadBody waiter{[&] {
        // With no objects the array may be null, and the timeout alone ends the wait. It ends at
        // 70 although the clock is moved on to 100.
        result = handset::kernel::WaitForObjects(nullptr, 0, 70);
        endedAt = GetTickCount();
    }};
    HANDLE thread = CreateThread(nullptr, 0, ThreadBody::Start, &waiter, 0, nullptr);
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(100));
    WaitForSingleObject(thread, INFINITE);
    EXPECT_EQ(result, WAIT_TIMEOUT);
    EXPECT_EQ(endedAt, 70u);
    CloseHandle(thread);
}

TEST(DeviceTime, TheDevicesBiasAndCalendarOffsetApply)
{
    // Static, so the lambda can read it without a capture and the test can change it after the
    // source is installed.
    static LONG bias = 0;
    handset::clock::DeviceTimeSource source;
    source.timeZoneBias = [](LONG *minutes) {
        *minutes = bias;
        return true;
    };
    // The offset counts in units of 100 ns, of which a second has 10,000,000.
    source.calendarOffset = [](LONGLONG *offset) {
        *offset = 24LL * 3600 * 10000000;  // one day ahead of the host
        return true;
    };
    // Read before the source is installed, as the base for the comparisons that follow.
    const ULONGLONG host = handset::clock::SystemTimeNow();
    handset::clock::SetDeviceTimeSource(source);
    // Changed after the installation, which shows that the source is asked on the call and not
    // when it is set.
    bias = -90;
    EXPECT_EQ(handset::clock::TimeZoneBias(), -90);
    const ULONGLONG device = handset::clock::SystemTimeNow();
    // The later reading is at least the full day ahead. The upper bound allows a minute for the
    // time between the two readings.
    EXPECT_GE(device - host, 24ULL * 3600 * 10000000);
    EXPECT_LT(device - host, 24ULL * 3600 * 10000000 + 60ULL * 10000000);

    // A test's bias comes first.
    handset::test::SetTimeZoneBias(60);
    EXPECT_EQ(handset::clock::TimeZoneBias(), 60);
    // The test's bias and the device source are separate settings, so each is taken back by its
    // own call.
    handset::test::ResetTimeZoneBias();
    handset::clock::SetDeviceTimeSource({});
    EXPECT_LT(handset::clock::SystemTimeNow() - host, 60ULL * 10000000);
}

} // namespace

// Named mutexes ask the device whether another program holds the name, and
// give the name back when the last handle goes; events never ask.
namespace device_names {
// Both hooks append here, so one list shows which names reached the device and in what order.
std::vector<std::string> g_calls;
bool g_heldElsewhere = false;
// The names here are ASCII: narrowed by hand, the kernel's copy has no text calls.
std::string Narrow(std::u16string_view name) { return std::string(name.begin(), name.end()); }
// A true result means that another program holds the name. The kernel still creates the mutex and
// reports ERROR_ALREADY_EXISTS for it.
bool Hold(std::u16string_view name)
{
    g_calls.push_back("hold " + Narrow(name));
    return g_heldElsewhere;
}
void Release(std::u16string_view name) { g_calls.push_back("release " + Narrow(name)); }
} // namespace device_names

TEST(DeviceNames, MutexNamesReachTheDeviceAndComeBackWithTheLastHandle)
{
    using namespace device_names;
    handset::kernel::SetDeviceNameHooks(Hold, Release);
    struct Row {
        bool heldElsewhere;
        DWORD firstError;
    } rows[] = {{false, ERROR_SUCCESS}, {true, ERROR_ALREADY_EXISTS}};
    for (const Row &row : rows) {
        // Emptied in each round, as the comparisons below cover the whole list.
        g_calls.clear();
        g_heldElsewhere = row.heldElsewhere;
        HANDLE first = CreateMutexW(nullptr, FALSE, u"_ONE_PER_DEVICE_");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(GetLastError(), row.firstError);
        // The name is already known within the process, so this call gives ERROR_ALREADY_EXISTS in
        // both rows without a second "hold".
        HANDLE second = CreateMutexW(nullptr, FALSE, u"_ONE_PER_DEVICE_");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"_AN_EVENT_");
        // Stays ERROR_SUCCESS even in the row where the hook would report the name as held, as an
        // event's name is not put to the device.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        CloseHandle(first);
        // One handle is still open, so closing the other must not give the name back yet.
        EXPECT_EQ(g_calls, std::vector<std::string>{"hold _ONE_PER_DEVICE_"});
        CloseHandle(second);
        CloseHandle(event);
        EXPECT_EQ(g_calls, (std::vector<std::string>{"hold _ONE_PER_DEVICE_", "release _ONE_PER_DEVICE_"}));
    }
    // Taken out once the handles of both rounds are closed, so that each "hold" has had its
    // "release".
    handset::kernel::SetDeviceNameHooks(nullptr, nullptr);
}
