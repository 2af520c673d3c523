// What a user waits for: a full-screen dialog opened, painted and closed, and
// a menu opened from the soft-key bar, painted and closed, in both layouts.
#include <benchmark/benchmark.h>

#include <string>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/device.h"
#include "handset/test/dialogs.h"
#include "uidemo_ids.h"

namespace {

const char *LayoutName(int index) { return index ? "240x320" : "176x220"; }

// A fresh device of that layout for the length of one benchmark.
class Device {
public:
    explicit Device(int layout)
    {
        handset::device::DeviceOptions options;
        options.layout = LayoutName(layout);
        root_ = handset::test::MakeTemporaryDevice(options);
        handset::test::ResetWindowSystem();
    }
    ~Device()
    {
        handset::test::ResetWindowSystem();
        handset::test::RemoveTemporaryDevice(root_);
    }

private:
    std::string root_;
};

HWND MakeBar(HWND parent, UINT id)
{
    SHMENUBARINFO info{};
    info.cbSize = SHMENUBARINFO_SIZE32;
    info.hwndParent = parent;
    info.nToolBarId = id;
    info.hInstRes = GetModuleHandleW(nullptr);
    return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
    SHInitDialog(&init);
    MakeBar(dialog, IDR_BAR_OKCANCEL);
    SetWindowTextW(dialog, u"Settings");
    for (const char16_t *e : {u"160x120", u"320x240", u"640x480"})
        SendDlgItemMessageW(dialog, IDC_SIZE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
    SendDlgItemMessageW(dialog, IDC_SIZE, LB_SETCURSEL, 1, 0);
    return TRUE;
}

HWND MakeOwner()
{
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    c.lpszClassName = u"Main";
    RegisterClassW(&c);
    HWND main = CreateWindowExW(0, u"Main", u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    handset::test::RunUntilIdle();
    return main;
}

// Opened, every control and the bar painted (the step runs once the loop is
// idle), closed.
void BM_FullScreenDialog(benchmark::State &state)
{
    Device device(static_cast<int>(state.range(0)));
    HWND owner = MakeOwner();
    for (auto _ : state) {
        handset::test::ScriptDialogs({[](HWND dialog) { EndDialog(dialog, IDOK); }});
        INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FORM), owner, FormProc, 0);
        benchmark::DoNotOptimize(r);
        handset::test::RunUntilIdle();  // the owner repaints
    }
    state.SetLabel(LayoutName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FullScreenDialog)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The right soft key opens the menu (WM_INITMENUPOPUP, the level painted),
// the same key closes it and the owner repaints what it covered.
void BM_MenuFromTheBar(benchmark::State &state)
{
    Device device(static_cast<int>(state.range(0)));
    HWND owner = MakeOwner();
    MakeBar(owner, IDR_BAR_MENU);
    handset::test::RunUntilIdle();
    for (auto _ : state) {
        handset::test::PressKey(VK_TSOFT2);
        handset::test::RunUntilIdle();
        handset::test::PressKey(VK_TSOFT2);
        handset::test::RunUntilIdle();
    }
    state.SetLabel(LayoutName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_MenuFromTheBar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An open menu repainted, as the camera's timer does while it is open.
void BM_RepaintOpenMenu(benchmark::State &state)
{
    Device device(static_cast<int>(state.range(0)));
    HWND owner = MakeOwner();
    MakeBar(owner, IDR_BAR_MENU);
    handset::test::PressKey(VK_TSOFT2);
    handset::test::RunUntilIdle();
    HWND menu = FindWindowW(MENU_WINDOW_CLASS, nullptr);
    for (auto _ : state) {
        InvalidateRect(menu, nullptr, FALSE);
        UpdateWindow(menu);
    }
    state.SetLabel(LayoutName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_RepaintOpenMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
