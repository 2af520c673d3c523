// The main window over 1,000 queued messages: the video-frame message (1327)
// drops the frames queued behind it before it hands the newest one on, and
// FlushInputMessages drops the keys, mouse messages, hot keys and commands
// that piled up behind a slow step. Each iteration queues the messages
// (not timed) and times the one call that takes them out again.
#include <benchmark/benchmark.h>

#include "camera/app/app_messages.h"
#include "camera/app/camera_app.h"
#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/device.h"

namespace {

constexpr int kQueued = 1000;

// The program's main window on a device of the benchmark's own.
HWND MainWindow()
{
    static handset::test::TemporaryDevice device;
    static HWND window = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = MainWndProc;
        windowClass.lpszClassName = u"VOKRA20_Main";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, u"VOKRA20_Main", u"", 0, 0, 0, 176, 220, nullptr, nullptr, nullptr, nullptr);
    }();
    return window;
}

void BM_VideoFrameDrain(benchmark::State &state)
{
    HWND window = MainWindow();
    if (window == nullptr) {
        state.SkipWithError("no main window");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kQueued; ++i) PostMessageW(window, WM_VIDEO_FRAME_READY, 0, 0);
        state.ResumeTiming();
        SendMessageW(window, WM_VIDEO_FRAME_READY, 0, 0);
    }
    MSG left;
    if (PeekMessageW(&left, window, 0, 0, PM_NOREMOVE)) state.SkipWithError("frames left in the queue");
    state.counters["queued"] = kQueued;
}
BENCHMARK(BM_VideoFrameDrain)->Unit(benchmark::kMicrosecond);

void BM_FlushInputMessages(benchmark::State &state)
{
    HWND window = MainWindow();
    if (window == nullptr) {
        state.SkipWithError("no main window");
        return;
    }
    // Keys, mouse, hot keys and commands, as a busy user leaves them.
    const UINT kinds[] = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_MOUSEMOVE, WM_HOTKEY, WM_COMMAND};
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kQueued; ++i) PostMessageW(window, kinds[i % 6], 0, 0);
        state.ResumeTiming();
        FlushInputMessages(window, TRUE);
    }
    MSG left;
    if (PeekMessageW(&left, window, 0, 0, PM_NOREMOVE)) state.SkipWithError("input left in the queue");
    state.counters["queued"] = kQueued;
}
BENCHMARK(BM_FlushInputMessages)->Unit(benchmark::kMicrosecond);

} // namespace
