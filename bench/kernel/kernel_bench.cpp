// Costs of the kernel calls that sit on hot paths: the TRY chain's TLS read,
// event hand-offs between threads, thread start-up.
#include <benchmark/benchmark.h>

#include "handset/handset.h"

namespace {

void BM_TlsGetValue(benchmark::State &state)
{
    // The slot is allocated and filled once, so the loop times nothing but the lookup.
    const DWORD slot = TlsAlloc();
    int value = 0;
    TlsSetValue(slot, &value);
    for (auto _ : state) benchmark::DoNotOptimize(TlsGetValue(slot));
    TlsFree(slot);
}
BENCHMARK(BM_TlsGetValue);

void BM_EventSetAndWaitOnOneThread(benchmark::State &state)
{
    // An auto-reset event: the wait finds it already set, returns without blocking and clears it
    // for the next iteration.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) {
        SetEvent(event);
        benchmark::DoNotOptimize(WaitForSingleObject(event, INFINITE));
    }
    CloseHandle(event);
}
BENCHMARK(BM_EventSetAndWaitOnOneThread);

// One round trip: this thread sets `ping`, a partner waiting on it sets
// `pong`, this thread waits for that.
struct PingPong {
    // Both events reset themselves, so one SetEvent releases one wait and neither side has to
    // clear anything between trips.
    HANDLE ping = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE pong = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    volatile bool stop = false;
};

DWORD WINAPI Partner(LPVOID parameter)
{
    auto *pair = static_cast<PingPong *>(parameter);
    for (;;) {
        WaitForSingleObject(pair->ping, INFINITE);
        // Checked after each wake-up, so the last ping ends the thread without a pong.
        if (pair->stop) return 0;
        SetEvent(pair->pong);
    }
}

void BM_EventRoundTripBetweenThreads(benchmark::State &state)
{
    PingPong pair;
    HANDLE partner = CreateThread(nullptr, 0, Partner, &pair, 0, nullptr);
    for (auto _ : state) {
        SetEvent(pair.ping);
        WaitForSingleObject(pair.pong, INFINITE);
    }
    // The flag must be set before the ping that wakes the partner. The wait for its exit comes
    // before the handles are closed, because pair lives on this stack and the partner uses it
    // until then.
    pair.stop = true;
    SetEvent(pair.ping);
    WaitForSingleObject(partner, INFINITE);
    CloseHandle(partner);
    CloseHandle(pair.ping);
    CloseHandle(pair.pong);
}
// Wall-clock time, because this thread sleeps while the partner runs.
BENCHMARK(BM_EventRoundTripBetweenThreads)->UseRealTime();

DWORD WINAPI Nothing(LPVOID) { return 0; }

void BM_CreateThreadWaitAndClose(benchmark::State &state)
{
    for (auto _ : state) {
        HANDLE thread = CreateThread(nullptr, 0, Nothing, nullptr, 0, nullptr);
        // A thread handle becomes signalled when the thread ends, so start and exit are both
        // timed.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}
BENCHMARK(BM_CreateThreadWaitAndClose)->UseRealTime();

void BM_GetTickCount(benchmark::State &state)
{
    for (auto _ : state) benchmark::DoNotOptimize(GetTickCount());
}
BENCHMARK(BM_GetTickCount);

} // namespace

BENCHMARK_MAIN();
