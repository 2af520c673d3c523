// The check box ("button", BS_AUTOCHECKBOX): BM_GETCHECK, BM_SETCHECK (no
// notification); the action key toggles it while it has the focus and sends
// BN_CLICKED.
#include <algorithm>

#include "control_support.h"
#include "controls.h"

namespace handset::ui {

namespace {

// Draws a check box and flips it on a key press. ButtonProc creates the state at WM_NCCREATE and
// finds it again for later messages; with no state they go to DefWindowProcW. A change is stored
// first, then Redraw leads through WM_PAINT and PaintedControlDefault into Paint, which draws from
// the stored state and the window's text.
struct CheckBoxState {
    bool checked = false;
    HFONT font = nullptr;
};

void Paint(HWND window, const CheckBoxState &s)
{
    ControlPaint paint(window, s.font);
    HDC dc = paint.dc();
    if (!dc) return;
    RECT client = paint.client();
    FillSolid(dc, client, kControlBack);
    int height = client.bottom - client.top;
    // The square follows the text height, at least 7 pixels but no taller than the client: a line
    // height of 14 in a 20-pixel client gives box 12 and top 4.
    int box = std::min(std::max(LineHeight(dc) - 2, 7), height);
    int top = client.top + (height - box) / 2;
    RECT square{client.left + 1, top, client.left + 1 + box, top + box};
    COLORREF ink = paint.enabled() ? kControlText : kGrayText;
    FrameSolid(dc, square, ink);
    if (s.checked) {
        // A tick: a short stroke down to the right, a long one up to the right.
        int x = square.left + 2, y = square.top + box / 2;
        int size = box - 4;
        for (int i = 0; i < size; ++i) {
            int px = x + i;
            // With box 12, size is 8 and the turn comes at 8 / 3 = 2: y, y + 1, then y + 2 rising
            // to y - 3 at i = 7.
            int py = i < size / 3 ? y + i : y + size / 3 - (i - size / 3);
            FillSolid(dc, RECT{px, py - 1, px + 1, py + 1}, ink);
        }
    }
    WCHAR text[260];
    int length = GetWindowTextW(window, text, 260);
    RECT label{square.right + 4, client.top, client.right - 1, client.bottom};
    DrawLine(dc, std::u16string(text, static_cast<std::size_t>(length)), label, ink, DT_LEFT);
    if (paint.focused()) FrameSolid(dc, client, kFocusFrame);
}

} // namespace

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        DWORD own = static_cast<DWORD>(create->style) & 0xFFFFu;
        if (own != BS_AUTOCHECKBOX)
            HANDSET_UNSUPPORTED("button", "styles other than BS_AUTOCHECKBOX (check boxes only)", ERROR_INVALID_FLAGS,
                                FALSE);
        StatesOf<CheckBoxState>().Create(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Holding the shared pointer keeps the state alive for this call, even if the parent destroys
    // the window while handling BN_CLICKED.
    auto s = StatesOf<CheckBoxState>().Find(window);
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case BM_GETCHECK: return s->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (wParam != BST_CHECKED && wParam != BST_UNCHECKED)
            HANDSET_UNSUPPORTED("BM_SETCHECK", "BST_CHECKED or BST_UNCHECKED", ERROR_INVALID_PARAMETER, 0);
        s->checked = wParam == BST_CHECKED;
        Redraw(window);
        return 0;
    case WM_KEYDOWN:
        // Bit 30 is set when the key was already down, so holding the key toggles once.
        if (wParam == VK_RETURN && !(lParam & 0x40000000) && GetFocus() == window) {
            s->checked = !s->checked;
            Redraw(window);
            NotifyParent(window, BN_CLICKED);
        }
        return 0;
    case WM_GETDLGCODE: return DLGC_BUTTON;
    case WM_SETTEXT: {
        // The text must be stored before the redraw, because Paint reads it back with
        // GetWindowTextW.
        LRESULT r = DefWindowProcW(window, message, wParam, lParam);
        Redraw(window);
        return r;
    }
    default: return PaintedControlDefault(window, message, wParam, lParam, *s, Paint, FocusLook::Shown);
    }
}

} // namespace handset::ui
