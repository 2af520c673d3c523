// The cost of the TRY chain: opening and closing a TRY, and an error raised
// and caught within this module and across a library.
#include <benchmark/benchmark.h>

#include "foundation/error_ids.h"
#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/module.h"

namespace {

using RaiseProc = void (*)(DWORD messageId, DWORD code1, DWORD code2, DWORD code3);

// The program's start: the module object, and the library loaded by its
// handset name as the camera program loads its libraries.
struct Setup {
    Setup()
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ModuleInit(instance, instance, 0);
        library = LoadLibraryW(u"Demolib.dll");
        if (library)
            raise = reinterpret_cast<RaiseProc>(reinterpret_cast<void (*)()>(GetProcAddressW(library, u"DemoRaise")));
    }
    HMODULE library = nullptr;
    RaiseProc raise = nullptr;
};

Setup &Program()
{
    static Setup setup;
    return setup;
}

void TryEnterLeave(benchmark::State &state)
{
    Program();
    int bodies = 0;
    for (auto _ : state) {
        YX_TRY {
            benchmark::DoNotOptimize(++bodies);
        } YX_CATCH(e) {
            benchmark::DoNotOptimize(e);
        } YX_END_TRY
    }
}
BENCHMARK(TryEnterLeave);

[[gnu::noinline]] void RaiseHere() { ThrowException(new CYxException(IDS_ERR_FILE_IO, 1, 2, 3)); }

void RaiseAndCatchInModule(benchmark::State &state)
{
    Program();
    for (auto _ : state) {
        YX_TRY {
            RaiseHere();
        } YX_CATCH(e) {
            benchmark::DoNotOptimize(e->code1);
        } YX_END_TRY
    }
}
BENCHMARK(RaiseAndCatchInModule);

// Through two more TRY blocks, each passing the error on.
void RaiseThroughNestedHandlers(benchmark::State &state)
{
    Program();
    for (auto _ : state) {
        YX_TRY {
            YX_TRY {
                YX_TRY {
                    RaiseHere();
                } YX_CATCH(e) {
                    ThrowException(nullptr);
                } YX_END_TRY
            } YX_CATCH(e) {
                ThrowException(nullptr);
            } YX_END_TRY
        } YX_CATCH(e) {
            benchmark::DoNotOptimize(e->code1);
        } YX_END_TRY
    }
}
BENCHMARK(RaiseThroughNestedHandlers);

void RaiseInLibraryCatchInProgram(benchmark::State &state)
{
    RaiseProc raise = Program().raise;
    if (!raise) {
        state.SkipWithError("Demolib.dll did not load");
        return;
    }
    for (auto _ : state) {
        YX_TRY {
            raise(IDS_ERR_FILE_IO, 1, 2, 3);
        } YX_CATCH(e) {
            benchmark::DoNotOptimize(e->code1);
        } YX_END_TRY
    }
}
BENCHMARK(RaiseInLibraryCatchInProgram);

} // namespace

BENCHMARK_MAIN();
