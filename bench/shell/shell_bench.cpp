/*
 * Times file-change notifications, the processing of a provisioning document and the search for
 * flash cards. Each benchmark sets up its own temporary device before the timed loop and drops it
 * at the end. A notification starts with a file call, waits in the message queue and is dispatched
 * in the same round to the watcher's window procedure, which frees it. The window system is reset
 * before and after that benchmark, so no window or registration is left for the next run.
 */
#include <string>

#include <benchmark/benchmark.h>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/device.h"

namespace {

LRESULT CALLBACK FreeingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_FILECHANGEINFO) {
        // The receiver owns the notification passed in lParam and has to free it, or each delivery
        // would leak.
        SHChangeNotifyFree(reinterpret_cast<FILECHANGENOTIFY *>(lParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWatcher()
{
    WNDCLASSW c{};
    c.lpfnWndProc = FreeingProc;
    c.lpszClassName = u"BenchWatcher";
    RegisterClassW(&c);
    return CreateWindowExW(0, u"BenchWatcher", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A new file made and deleted: CREATE and DELETE each time. Registration 0:
// none; 1: one for another folder; 2: one for every folder, whose two
// notifications are dispatched and freed in the loop.
void BM_FileChange(benchmark::State &state)
{
    handset::test::TemporaryDevice device;
    handset::test::ResetWindowSystem();
    HWND window = MakeWatcher();
    // Indexed by the benchmark's argument, so it needs an entry for each Arg registered below.
    const char *label[] = {"no registration", "another folder", "delivered"};
    if (state.range(0) > 0) {
        std::u16string folder = u"\\Windows";
        SHCHANGENOTIFYENTRY entry{0x239FF, state.range(0) == 1 ? folder.data() : nullptr, FALSE};
        SHChangeNotifyRegister(window, &entry);
    }
    const WCHAR *path = u"\\My Documents\\bench.txt";
    for (auto _ : state) {
        // CREATE_NEW fails if the file exists, so the deletion at the end of the round is what
        // lets the next one succeed.
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        CloseHandle(file);
        DeleteFileW(path);
        // Emptying the queue in each round keeps it from growing; without deliveries this costs
        // just one look.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    state.SetLabel(label[state.range(0)]);
    handset::test::ResetWindowSystem();
}
BENCHMARK(BM_FileChange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ProvisioningDocument(benchmark::State &state)
{
    handset::test::TemporaryDevice device;
    const WCHAR *document = u"<wap-provisioningdoc><characteristic type=\"Home\">"
                            u"<characteristic type=\"HKCU\\ControlPanel\\Home\">"
                            u"<parm name=\"BgImage\" value=\"\\My Documents\\yxseths2.bkf\"/>"
                            u"</characteristic></characteristic></wap-provisioningdoc>";
    for (auto _ : state) {
        LPWSTR result = nullptr;
        benchmark::DoNotOptimize(DMProcessConfigXML(document, CFGFLAG_PROCESS, &result));
        // The call hands over the answer as an array that the caller frees.
        delete[] result;
    }
}
BENCHMARK(BM_ProvisioningDocument)->Unit(benchmark::kMicrosecond);

void BM_FlashCards(benchmark::State &state)
{
    handset::test::TemporaryDevice device;
    for (auto _ : state) {
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFlashCard(&data);
        // The body is empty because the call itself does the work, overwriting data until no card
        // is left.
        while (FindNextFlashCard(search, &data)) {
        }
        FindClose(search);
    }
}
BENCHMARK(BM_FlashCards)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
