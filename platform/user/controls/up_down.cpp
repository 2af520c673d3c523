// The up-down control ("msctls_updown32"): with UDS_AUTOBUDDY it buddies the
// control made just before it, and a list box there becomes a spinner whose
// changes it first offers to the dialog (UDN_SPINCHANGING with NMUPDOWN; a
// non-zero answer vetoes). UDS_HORZ, UDS_ALIGNRIGHT, UDS_ALIGNLEFT,
// UDS_ARROWKEYS and UDS_WRAP are honoured; UDS_SETBUDDYINT and
// UDS_NOTHOUSANDS are accepted and change nothing (no number buddies). The
// spinner draws its own arrows, so the up-down takes no room of its own.
#include "control_support.h"
#include "controls.h"

namespace handset::ui {

namespace {

constexpr DWORD kUpDownStyles = UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ALIGNLEFT | UDS_AUTOBUDDY |
                                UDS_ARROWKEYS | UDS_HORZ | UDS_NOTHOUSANDS;

struct UpDownState {
    HWND buddy = nullptr;
};

} // namespace

bool UpDownVetoes(HWND upDown, int position, int delta)
{
    NMUPDOWN change{};
    change.iPos = position;
    change.iDelta = delta;
    return NotifyParent(upDown, &change.hdr, UDN_SPINCHANGING) != 0;
}

LRESULT CALLBACK UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        if ((static_cast<DWORD>(create->style) & 0xFFFFu) & ~kUpDownStyles)
            HANDSET_UNSUPPORTED("msctls_updown32", "styles beyond the UDS_ ones listed", ERROR_INVALID_FLAGS, FALSE);
        StatesOf<UpDownState>().Create(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto s = StatesOf<UpDownState>().Find(window);
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        if (GetWindowLongW(window, GWL_STYLE) & UDS_AUTOBUDDY) {
            // New windows go on top of their siblings: the one just below
            // is the one made before.
            HWND before = GetWindow(window, GW_HWNDNEXT);
            if (before && GetParent(before) == GetParent(window)) {
                s->buddy = before;
                MakeSpinner(before, window);
            }
        }
        MoveWindow(window, 0, 0, 0, 0, FALSE);
        return 0;
    case WM_WINDOWPOSCHANGED: return 0;
    case WM_GETDLGCODE: return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace handset::ui
