// The static control ("static"): SS_LEFT, SS_CENTER or SS_RIGHT text,
// word-wrapped (SS_NOPREFIX accepted); WM_SETTEXT, WM_GETTEXT, WM_SETFONT
// (font, redraw), WM_GETFONT.
#include "control_support.h"
#include "controls.h"

namespace handset::ui {

namespace {

// Draws a window's text, wrapped and aligned as its creation style says. StaticProc stores that
// style at WM_NCCREATE; the text stays with the window, and Paint fetches it anew each time.
struct StaticState {
    HFONT font = nullptr;
    DWORD style = 0;
};

// SS_LEFT is zero and so needs no bit here.
constexpr DWORD kStaticStyles = SS_CENTER | SS_RIGHT | SS_NOPREFIX;

void Paint(HWND window, const StaticState &s)
{
    ControlPaint paint(window, s.font);
    if (!paint.dc()) return;
    FillSolid(paint.dc(), paint.client(), kControlBack);
    WCHAR text[512];
    // Longer texts are cut to 511 characters plus the closing zero.
    int length = GetWindowTextW(window, text, 512);
    UINT format = DT_WORDBREAK;
    if ((s.style & 0x3) == SS_CENTER) format |= DT_CENTER;
    else if ((s.style & 0x3) == SS_RIGHT) format |= DT_RIGHT;
    // Without DT_NOPREFIX, DrawTextW takes an ampersand as the mark for underlining the next
    // character.
    if (s.style & SS_NOPREFIX) format |= DT_NOPREFIX;
    RECT r = paint.client();
    SetBkMode(paint.dc(), TRANSPARENT);
    SetTextColor(paint.dc(), paint.enabled() ? kControlText : kGrayText);
    DrawTextW(paint.dc(), text, length, &r, format);
}

} // namespace

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        DWORD own = static_cast<DWORD>(create->style) & 0xFFFFu;
        // Alignment is a number in the low two bits. The value 3 is SS_CENTER and SS_RIGHT
        // together, which passes the first test and needs the second.
        if ((own & ~kStaticStyles) || (own & 0x3) == 0x3)
            HANDSET_UNSUPPORTED("static", "styles beyond SS_LEFT, SS_CENTER, SS_RIGHT and SS_NOPREFIX",
                                ERROR_INVALID_FLAGS, FALSE);
        StatesOf<StaticState>().Create(window)->style = own;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto s = StatesOf<StaticState>().Find(window);
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT: {
        // The text must be stored before the redraw.
        LRESULT r = DefWindowProcW(window, message, wParam, lParam);
        Redraw(window);
        return r;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return PaintedControlDefault(window, message, wParam, lParam, *s, Paint, FocusLook::NotShown);
    }
}

} // namespace handset::ui
