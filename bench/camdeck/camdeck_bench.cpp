// MakeUniqueFileName in a folder whose first 1,000 or 10,000 names are taken:
// the search from counter 1 probes every taken name before the free one; a
// search from the free number probes once.
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "camera/app/file_names.h"
#include "handset/handset.h"
#include "handset/test/device.h"

namespace {

const char16_t kFolder[] = u"\\My Documents\\shots";

// One device for the program, with a folder per count of taken names.
std::u16string CrowdedFolder(int taken)
{
    static handset::test::TemporaryDevice device;
    static std::map<int, std::u16string> folders;
    auto found = folders.find(taken);
    if (found != folders.end()) return found->second;
    std::u16string folder = std::u16string(kFolder) + handset::text::ToUtf16(std::to_string(taken));
    CreateDirectoryW(u"\\My Documents\\shots", nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int n = 1; n <= taken; ++n) {
        WCHAR name[MAX_PATH];
        wnsprintfW(name, MAX_PATH, u"%s\\IMAGE_%.5d.jpg", folder.c_str(), n);
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(file);
    }
    folders[taken] = folder;
    return folder;
}

void BM_FirstFreeNameFromOne(benchmark::State &state)
{
    int taken = static_cast<int>(state.range(0));
    std::u16string folder = CrowdedFolder(taken);
    CWideString name;
    for (auto _ : state) {
        DWORD counter = 1;
        MakeUniqueFileName(name, folder.c_str(), u"IMAGE", EXT_JPG, &counter, FILE_NUMBER_DIGITS);
        benchmark::DoNotOptimize(counter);
    }
    if (static_cast<int>(name.GetLength()) == 0) state.SkipWithError("no free name");
    state.counters["probes"] = taken + 1;
}
BENCHMARK(BM_FirstFreeNameFromOne)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FreeNameAtTheCounter(benchmark::State &state)
{
    int taken = static_cast<int>(state.range(0));
    std::u16string folder = CrowdedFolder(taken);
    CWideString name;
    for (auto _ : state) {
        DWORD counter = static_cast<DWORD>(taken + 1);
        MakeUniqueFileName(name, folder.c_str(), u"IMAGE", EXT_JPG, &counter, FILE_NUMBER_DIGITS);
        benchmark::DoNotOptimize(counter);
    }
}
BENCHMARK(BM_FreeNameAtTheCounter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
