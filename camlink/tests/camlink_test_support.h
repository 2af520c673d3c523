// What Camlink's tests share: a fresh driver on virtual time, a recording
// frame callback, and a helper thread that moves the clock while a call
// waits on it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "camlink/camlink.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/test/camera.h"
#include "handset/test/clock.h"

namespace camlink_test {

namespace hooks = handset::test::camera;

struct CallbackCall {
    DWORD thread;
    BYTE *frame;
    DWORD bytes;
    DWORD *handled;
    DWORD counter;  // 0 when none decodes
};

// The frame callback records each call; a test may make one call slow.
struct CallbackLog {
    std::mutex lock;
    std::vector<CallbackCall> calls;
    std::atomic<DWORD> width{0}, height{0};
    std::atomic<DWORD> sleepNext{0};   // the next call sleeps this long (platform clock)
    std::atomic<int> running{0};
    std::atomic<int> finished{0};

    void Reset(DWORD w, DWORD h)
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.clear();
        width = w;
        height = h;
        sleepNext = 0;
        running = 0;
        finished = 0;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls.size();
    }
    std::vector<CallbackCall> Calls()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
};

inline CallbackLog g_callbacks;

inline void RecordingCallback(BYTE *frame, DWORD frameBytes, DWORD *handled)
{
    ++g_callbacks.running;
    CallbackCall call{GetCurrentThreadId(), frame, frameBytes, handled, 0};
    hooks::DecodeCounter(frame, g_callbacks.width, g_callbacks.height, &call.counter);
    {
        std::lock_guard<std::mutex> guard(g_callbacks.lock);
        g_callbacks.calls.push_back(call);
    }
    if (DWORD ms = g_callbacks.sleepNext.exchange(0)) Sleep(ms);
    if (handled != nullptr) *handled = 1;
    --g_callbacks.running;
    ++g_callbacks.finished;
}

inline STREAMCONFIG MakeConfig(BYTE kind, DWORD width, DWORD height, LONG left, LONG top, LONG right, LONG bottom,
                               FRAMECALLBACK callback = RecordingCallback)
{
    STREAMCONFIG c{};
    c.kind = kind;
    c.width = width;
    c.height = height;
    c.cropLeft = left;
    c.cropTop = top;
    c.cropRight = right;
    c.cropBottom = bottom;
    c.hasPreviewRect = 1;
    c.previewRect = {0, 20, 176, 164};
    c.driverParam0 = 32;
    c.driverParam1 = 32;
    c.driverParam2 = 64;
    c.callback = callback;
    c.outputMode = 2;
    c.outputRight = right - left;
    c.outputBottom = bottom - top;
    return c;
}

// Runs call on this thread while another thread moves virtual time on in
// small steps, for calls that wait on the clock.
inline void WithClock(const std::function<void()> &call, DWORD step = 10)
{
    std::atomic<bool> done{false};
    std::thread mover([&] {
        while (!done.load()) handset::test::AdvanceClockAndSettle(step);
    });
    call();
    done = true;
    mover.join();
}

// Threads of this process, as the host counts them.
inline int HostThreads()
{
    int count = 0;
    if (DIR *tasks = opendir("/proc/self/task")) {
        while (dirent *entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// A thread told to leave may still be unwinding for a moment.
inline bool ThreadsReturnTo(int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (HostThreads() != expected && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return HostThreads() == expected;
}

// The threads the process keeps: counted once, before any test starts one.
// Threads the host's tools start along with the first thread (a sanitizer's)
// are there before the count; the joined thread itself stays listed for a
// moment after join returns, so the count waits for it to go. Later tests
// reuse the count, as the last test's threads may still be unwinding.
inline int BaseThreads()
{
    static const int base = [] {
        pid_t helper = 0;
        std::thread([&helper] { helper = gettid(); }).join();
        const std::string entry = "/proc/self/task/" + std::to_string(helper);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (access(entry.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return HostThreads();
    }();
    return base;
}

class CamlinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hooks::Reset();
        hooks::SetStepped();
        handset::test::UseVirtualClock();
        g_callbacks.Reset(176, 144);
        threadsBefore_ = BaseThreads();
    }
    void TearDown() override
    {
        // Leave nothing open for the next test, whatever happened.
        if (hooks::State() != hooks::DriverState::Absent) WithClock([] { Camera_Deinit(); });
        handset::test::UseRealClock();
        hooks::Reset();
    }

    // Lets the worker take every released frame and go back to its poll.
    static void Settle(DWORD ms = 20) { ASSERT_TRUE(handset::test::AdvanceClockAndSettle(ms)); }

    int threadsBefore_ = 0;
};

} // namespace camlink_test
