// What the window system costs per message: a post, its retrieval and its
// dispatch; a send to a window of the same thread (a direct call) and to one
// of another thread (a hand-off and back).
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "handset/handset.h"
#include "handset/test/control.h"

namespace {

LRESULT CALLBACK Count(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The answer depends on the argument, 2 for the 1 sent here, so it has to come from this
    // procedure.
    if (message == WM_USER) return static_cast<LRESULT>(wParam + 1);
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow()
{
    // A plain flag is enough: SendOtherThread calls this on its receiver while the main thread
    // waits for the window.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW c{};
        c.lpfnWndProc = Count;
        c.lpszClassName = u"BenchWindow";
        RegisterClassW(&c);
        registered = true;
    }
    return CreateWindowExW(0, u"BenchWindow", u"", 0, 0, 20, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void PostGetDispatch(benchmark::State &state)
{
    HWND window = MakeWindow();
    MSG msg;
    for (auto _ : state) {
        // Posted first, because GetMessageW blocks on an empty queue.
        PostMessageW(window, WM_USER, 1, 0);
        GetMessageW(&msg, nullptr, 0, 0);
        benchmark::DoNotOptimize(DispatchMessageW(&msg));
    }
    DestroyWindow(window);
}
BENCHMARK(PostGetDispatch);

void SendSameThread(benchmark::State &state)
{
    HWND window = MakeWindow();
    for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(window, WM_USER, 1, 0));
    DestroyWindow(window);
}
BENCHMARK(SendSameThread);

void SendOtherThread(benchmark::State &state)
{
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> threadId{0};
    std::thread receiver([&] {
        // Stored before the window, as the main thread waits for the window alone and then relies
        // on both.
        threadId.store(GetCurrentThreadId());
        window.store(MakeWindow());
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        // A window has to be destroyed by the thread that created it.
        DestroyWindow(window.load());
    });
    while (!window.load()) std::this_thread::yield();
    for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(window.load(), WM_USER, 1, 0));
    // WM_QUIT makes the receiver's GetMessageW return 0 and ends its loop; without it the join
    // would wait forever.
    PostThreadMessageW(threadId.load(), WM_QUIT, 0, 0);
    receiver.join();
}
// The sender sleeps during the hand-off, so its processor time would leave out much of the cost.
BENCHMARK(SendOtherThread)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
