// LoadStringW and FindResourceW through the executable's resource table.
#include <benchmark/benchmark.h>

#include "handset/handset.h"

namespace {

void BM_LoadStringW(benchmark::State &state)
{
    const auto id = static_cast<UINT>(state.range(0));
    WCHAR buffer[520];
    for (auto _ : state) {
        // The null module stands for the executable, and 520 counts characters, not bytes. For an
        // id that is not in the table the call returns 0.
        int length = LoadStringW(nullptr, id, buffer, 520);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(buffer);
    }
}
// A shared error text, a program's own message, the caption, a missing id.
BENCHMARK(BM_LoadStringW)->Arg(46040)->Arg(20019)->Arg(0xE000)->Arg(46099);

void BM_LoadStringWIntoAShortBuffer(benchmark::State &state)
{
    WCHAR buffer[16];
    for (auto _ : state) {
        // At most 15 characters and the terminating null fit; a longer text is cut.
        int length = LoadStringW(nullptr, 46040, buffer, 16);
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_LoadStringWIntoAShortBuffer);

void BM_FindResourceWById(benchmark::State &state)
{
    for (auto _ : state) {
        // The number travels in the pointer argument as an integer id. Load and lock are timed
        // with the search, unlike in BM_FindResourceWByName, which times the search alone.
        HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1618), u"OSDGIFSRC");
        benchmark::DoNotOptimize(LockResource(LoadResource(nullptr, found)));
    }
}
BENCHMARK(BM_FindResourceWById);

void BM_FindResourceWByName(benchmark::State &state)
{
    for (auto _ : state) {
        HRSRC found = FindResourceW(nullptr, u"shutter", u"wave");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindResourceWByName);

} // namespace

BENCHMARK_MAIN();
