/*
 * Times file and registry calls of the handset layer: resolving a path, listing a folder, writing
 * a file, setting and querying a registry value, and reading through a mapped file. Each benchmark
 * first creates its own TemporaryDevice and fills it with the files or values it needs, so this
 * preparation stays outside the timed loop. MakeFile and Number build the contents, and
 * MakeCrowdedTree combines them into the deep tree used for path lookup.
 */
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/mapped_file_source.h"
#include "handset/handset.h"
#include "handset/test/device.h"

namespace {

constexpr int kEntries = 1000;
constexpr int kDepth = 4;

std::u16string Number(int n) { return handset::text::ToUtf16(std::to_string(n)); }

// CREATE_ALWAYS empties a file that already exists. With bytes at 0 the write is skipped and an
// empty file remains; otherwise the file is filled with the letter x.
void MakeFile(const std::u16string &path, size_t bytes = 0)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::vector<char> data(bytes, 'x');
    DWORD done = 0;
    if (bytes) WriteFile(file, data.data(), static_cast<DWORD>(bytes), &done, nullptr);
    CloseHandle(file);
}

// kDepth folders, each beside kEntries files; returns the deepest file's path.
std::u16string MakeCrowdedTree()
{
    std::u16string folder = u"\\My Documents";
    // The files go into the current folder before the path moves down, so each LevelN has 1,000
    // files as siblings: 4,000 in all. The target sits alone in \My
    // Documents\Level0\Level1\Level2\Level3.
    for (int level = 0; level < kDepth; ++level) {
        for (int i = 0; i < kEntries; ++i) MakeFile(folder + u"\\file" + Number(i) + u".jpg");
        folder += u"\\Level" + Number(level);
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    MakeFile(folder + u"\\target.jpg");
    return folder + u"\\target.jpg";
}

// Argument 0 looks the target up by the name it was created with, argument 1 by the same path in
// capitals. The tree on the device is identical in both runs.
void BM_ResolveDeepPath(benchmark::State &state)
{
    handset::test::TemporaryDevice device;
    std::u16string path = MakeCrowdedTree();
    if (state.range(0) == 1) {
        // Another letter case: every level is searched without regard to case.
        for (char16_t &c : path) c = static_cast<char16_t>(towupper(c));
    }
    for (auto _ : state) benchmark::DoNotOptimize(GetFileAttributesW(path.c_str()));
    state.SetLabel(state.range(0) == 1 ? "other case" : "exact case");
}
BENCHMARK(BM_ResolveDeepPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SearchThousandFiles(benchmark::State &state)
{
    handset::test::TemporaryDevice device;
    CreateDirectoryW(u"\\My Documents\\Many", nullptr);
    for (int i = 0; i < kEntries; ++i) MakeFile(u"\\My Documents\\Many\\photo" + Number(i) + u".jpg");
    for (auto _ : state) {
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileW(u"\\My Documents\\Many\\*.jpg", &data);
        // FindFirstFileW already delivers the first match, so counting starts at 1 and reaches
        // 1,000 for the full folder.
        int found = 1;
        while (FindNextFileW(search, &data)) ++found;
        FindClose(search);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SearchThousandFiles)->Unit(benchmark::kMillisecond);

void BM_WriteFile64KiB(benchmark::State &state)
{
    handset::test::TemporaryDevice device;
    HANDLE file = CreateFileW(u"\\Storage Card\\clip.avi", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::vector<char> piece(64 * 1024, 'v');
    long long written = 0;
    for (auto _ : state) {
        DWORD done = 0;
        WriteFile(file, piece.data(), static_cast<DWORD>(piece.size()), &done, nullptr);
        written += done;
        // After 1,024 full pieces of 64 KiB the position goes back to the start, and from then on
        // the calls overwrite existing bytes instead of extending the file. The count uses done,
        // the bytes really written.
        if (written >= (64LL << 20)) { // keep the file at 64 MiB
            SetFilePointer(file, 0, nullptr, FILE_BEGIN);
            written = 0;
        }
    }
    CloseHandle(file);
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(piece.size()));
}
BENCHMARK(BM_WriteFile64KiB);

void BM_RegSetValue(benchmark::State &state)
{
    handset::test::TemporaryDevice device;
    HKEY key = nullptr;
    // Creates the key on the fresh device. The 60 values stored next are named Setting0 to
    // Setting59, and the timed value is a further one beside them.
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qel\\Camera\\Common", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // A hive of the size the camera program keeps.
    for (int i = 0; i < 60; ++i) {
        DWORD value = static_cast<DWORD>(i);
        RegSetValueExW(key, (u"Setting" + Number(i)).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE *>(&value), 4);
    }
    DWORD counter = 0;
    for (auto _ : state) {
        ++counter; // a new value each time, so every call writes the hive
        RegSetValueExW(key, u"ImgAvailableCounter", 0, REG_DWORD, reinterpret_cast<BYTE *>(&counter), 4);
    }
    RegCloseKey(key);
}
BENCHMARK(BM_RegSetValue)->Unit(benchmark::kMicrosecond);

void BM_RegQueryValue(benchmark::State &state)
{
    handset::test::TemporaryDevice device;
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qel\\Camera\\Common", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    for (int i = 0; i < 60; ++i) {
        DWORD value = static_cast<DWORD>(i);
        RegSetValueExW(key, (u"Setting" + Number(i)).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE *>(&value), 4);
    }
    for (auto _ : state) {
        // The size is both input and output: it states the room in value and comes back as the
        // length stored, so it is set to 4 again for each call.
        DWORD value = 0, size = 4, type = 0;
        RegQueryValueExW(key, u"Setting30", nullptr, &type, reinterpret_cast<BYTE *>(&value), &size);
        benchmark::DoNotOptimize(value);
    }
    RegCloseKey(key);
}
BENCHMARK(BM_RegQueryValue)->Unit(benchmark::kMicrosecond);

void BM_ReadPtr4OverMappedFile(benchmark::State &state)
{
    handset::test::TemporaryDevice device;
    // 1 MiB, read below as 262,144 steps of four bytes.
    constexpr DWORD kBytes = 1 << 20;
    MakeFile(u"\\My Documents\\big.gif", kBytes);
    CMappedFileSource source;
    source.Open(u"\\My Documents\\big.gif");
    for (auto _ : state) {
        // Each pass has to begin at the first byte again, since the one before has read the file
        // to its end.
        source.SeekToBegin();
        DWORD sum = 0;
        // ReadPtr4 returns a pointer, so the dereference is what touches the mapped bytes. The sum
        // may wrap around; it exists only to keep the reads from being optimized away.
        for (DWORD i = 0; i < kBytes / 4; ++i) sum += *source.ReadPtr4();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ReadPtr4OverMappedFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
