// Strings and formatting on the paths the camera program takes often: file
// names built from folders, prefixes and counters; error codes; comparisons.
#include <benchmark/benchmark.h>

#include "handset/text.h"
#include "platform/classlib/wide_string.h"

namespace {

const WCHAR *kPath = u"\\My Documents\\My Pictures\\IMG_00042.jpg";

void BM_WideStringCopy(benchmark::State &state)
{
    // Built outside the loop, so the copy alone is timed.
    const CWideString path(kPath);
    for (auto _ : state) {
        CWideString copy = path;
        benchmark::DoNotOptimize(copy.GetString());
    }
}
BENCHMARK(BM_WideStringCopy);

// A copy that is then changed: the copy-on-write path.
void BM_WideStringCopyAndChange(benchmark::State &state)
{
    const CWideString path(kPath);
    for (auto _ : state) {
        CWideString copy = path;
        // Index 1 is the M after the leading backslash. path keeps its own text, so the next round
        // again copies an unchanged string.
        copy.SetAt(1, u'm');
        benchmark::DoNotOptimize(copy.GetString());
    }
}
BENCHMARK(BM_WideStringCopyAndChange);

void BM_WideStringCompare(benchmark::State &state)
{
    const CWideString a(kPath);
    const CWideString b(kPath); // equal, in another block: every character is read
    for (auto _ : state) benchmark::DoNotOptimize(a.Compare(b));
}
BENCHMARK(BM_WideStringCompare);

void BM_WideStringCompareNoCase(benchmark::State &state)
{
    const CWideString a(kPath);
    CWideString b(kPath);
    // The strings now differ in case alone, so the comparison has to fold letters and runs to the
    // end.
    b.MakeUpper();
    for (auto _ : state) benchmark::DoNotOptimize(a.CompareNoCase(b));
}
BENCHMARK(BM_WideStringCompareNoCase);

void BM_WideStringConcatenate(benchmark::State &state)
{
    const CWideString folder(u"\\My Documents\\My Pictures");
    const CWideString name(u"IMG_00042.jpg");
    for (auto _ : state) {
        // Two joins, the first into a temporary: 25 + 1 + 13 = 39 characters.
        CWideString path = folder + u"\\" + name;
        benchmark::DoNotOptimize(path.GetString());
    }
}
BENCHMARK(BM_WideStringConcatenate);

void BM_WideStringFormat(benchmark::State &state)
{
    CWideString name;
    int counter = 0;
    for (auto _ : state) {
        // The mask keeps the number within 0 to 65535, at most five digits, so the name is 39
        // characters long in each round: 42 gives IMG_00042.jpg.
        name.Format(u"%s\\%s_%05d.jpg", u"\\My Documents\\My Pictures", u"IMG", counter++ & 0xFFFF);
        benchmark::DoNotOptimize(name.GetString());
    }
}
BENCHMARK(BM_WideStringFormat);

void BM_WsprintfFileName(benchmark::State &state)
{
    WCHAR buffer[MAX_PATH];
    int counter = 0;
    for (auto _ : state) {
        // wsprintfW is not told the buffer's size; the 39 characters and the terminator fit in
        // MAX_PATH.
        benchmark::DoNotOptimize(
            wsprintfW(buffer, u"%s\\%s_%05d.jpg", u"\\My Documents\\My Pictures", u"IMG", counter++ & 0xFFFF));
    }
}
BENCHMARK(BM_WsprintfFileName);

void BM_WsprintfErrorCodes(benchmark::State &state)
{
    WCHAR buffer[64];
    for (auto _ : state) {
        // Variable arguments are not converted to match the format, so each is made a DWORD
        // explicitly. The result, 38003:64:2:0, has 12 characters; four of the largest values
        // would need 43.
        benchmark::DoNotOptimize(wsprintfW(buffer, u"%lu:%lu:%lu:%lu", DWORD{38003}, DWORD{64}, DWORD{2}, DWORD{0}));
    }
}
BENCHMARK(BM_WsprintfErrorCodes);

void BM_CaseInsensitiveCompare(benchmark::State &state)
{
    // Equal apart from case, so no early difference ends the comparison.
    for (auto _ : state) benchmark::DoNotOptimize(_wcsicmp(kPath, u"\\MY DOCUMENTS\\MY PICTURES\\IMG_00042.JPG"));
}
BENCHMARK(BM_CaseInsensitiveCompare);

} // namespace

BENCHMARK_MAIN();
