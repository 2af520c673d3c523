// The one-line edit control ("edit", ES_LEFT, ES_AUTOHSCROLL): WM_SETTEXT,
// WM_GETTEXT, WM_GETTEXTLENGTH, EM_LIMITTEXT, EM_SETSEL (0, -1 selects all;
// -1 drops the selection), EM_GETSEL, WM_CHAR (a printable character replaces
// the selection, 8 erases it or the character before the caret), left and
// right move the caret; EN_CHANGE after every change of the text. Caret and
// selection are drawn while it has the focus.
#include <algorithm>

#include "control_support.h"
#include "controls.h"

namespace handset::ui {

namespace {

// Holds and edits one line of text, with a caret, a selection and a horizontal scroll offset kept
// per window. EditProc creates the state at WM_NCCREATE and passes later messages to the helpers
// that work on it. Edits to the text end in Changed, which redraws before telling the parent;
// caret and selection moves just redraw. Paint also writes to the state, since it adjusts the
// scroll offset to the caret's measured position.
constexpr DWORD kEditStyles = ES_AUTOHSCROLL;
constexpr std::size_t kDefaultLimit = 30000;
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;
constexpr int kPadding = 2;

// Anchor and caret are positions between characters, from 0 to text.size(), and may be in either
// order; equal values mean no selection. Code that changes the text must reset both so that
// neither points past the end, because Paint and ReplaceSelection index the text with them
// unchecked.
struct EditState {
    std::u16string text;
    std::size_t anchor = 0;  // the selection runs from anchor to caret
    std::size_t caret = 0;
    std::size_t limit = kDefaultLimit;
    int scroll = 0;          // pixels of text scrolled out at the left
    HFONT font = nullptr;

    std::size_t SelStart() const { return std::min(anchor, caret); }
    std::size_t SelEnd() const { return std::max(anchor, caret); }
};

void Changed(HWND window)
{
    // The redraw comes first, so the new text is on screen before the parent's EN_CHANGE handler
    // runs.
    Redraw(window);
    NotifyParent(window, EN_CHANGE);
}

int TextWidth(HDC dc, const std::u16string &text, std::size_t count)
{
    if (count == 0) return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(count), &size);
    return size.cx;
}

void Paint(HWND window, EditState &s)
{
    ControlPaint paint(window, s.font);
    HDC dc = paint.dc();
    if (!dc) return;
    RECT client = paint.client();
    FillSolid(dc, client, kControlBack);
    FrameSolid(dc, client, paint.focused() ? kFocusFrame : kControlBorder);
    RECT inner{client.left + kPadding, client.top + 1, client.right - kPadding, client.bottom - 1};
    int width = std::max(1, static_cast<int>(inner.right - inner.left));
    // Keep the caret in view.
    int caretX = TextWidth(dc, s.text, s.caret);
    // With width 96, a caret at 150 and no scroll, scroll becomes 55 and the caret lands on the
    // last column, 95. If the caret then goes back to 30, the next line sets scroll to 30 and it
    // lands on column 0. In between, the text stays where it is.
    if (caretX - s.scroll > width - 1) s.scroll = caretX - width + 1;
    if (caretX - s.scroll < 0) s.scroll = caretX;
    // Saves the state so that RestoreDC can undo the clipping and colours before ControlPaint puts
    // the old font back.
    SaveDC(dc);
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    SetBkMode(dc, TRANSPARENT);
    int lineHeight = LineHeight(dc);
    int top = inner.top + (inner.bottom - inner.top - lineHeight) / 2;
    int x0 = inner.left - s.scroll;
    std::size_t from = s.SelStart(), to = s.SelEnd();
    bool showSelection = paint.focused() && from != to;
    if (showSelection) {
        // Both edges are measured from the start of the text, as the runs and the caret are, so
        // highlight, glyphs and caret line up.
        int sx = x0 + TextWidth(dc, s.text, from), ex = x0 + TextWidth(dc, s.text, to);
        FillSolid(dc, RECT{sx, top, ex, top + lineHeight}, kSelectionBack);
    }
    // The text in up to three runs: before, inside and after the selection.
    auto run = [&](std::size_t a, std::size_t b, COLORREF colour) {
        // Skips empty runs, such as the first when the selection starts at 0.
        if (a >= b) return;
        SetTextColor(dc, colour);
        ExtTextOutW(dc, x0 + TextWidth(dc, s.text, a), top, 0, nullptr, s.text.data() + a, static_cast<UINT>(b - a),
                    nullptr);
    };
    COLORREF normal = paint.enabled() ? kControlText : kGrayText;
    if (showSelection) {
        run(0, from, normal);
        run(from, to, kSelectionText);
        run(to, s.text.size(), normal);
    } else {
        run(0, s.text.size(), normal);
    }
    if (paint.focused() && !showSelection) {
        int x = x0 + caretX;
        FillSolid(dc, RECT{x, top, x + 1, top + lineHeight}, kControlText);
    }
    RestoreDC(dc, -1);
}

void ReplaceSelection(HWND window, EditState &s, const std::u16string &with)
{
    std::size_t from = s.SelStart(), to = s.SelEnd();
    // The selected part is taken off before the check: with limit 5 and "hello", typing one
    // character is refused (6), but with two characters selected it passes (4). A refusal leaves
    // text and selection alone and sends no EN_CHANGE.
    if (s.text.size() - (to - from) + with.size() > s.limit) return;  // over the limit: refused
    s.text.replace(from, to - from, with);
    s.anchor = s.caret = from + with.size();
    Changed(window);
}

LRESULT OnChar(HWND window, EditState &s, WCHAR c)
{
    if (c == 8) {
        if (s.SelStart() != s.SelEnd()) {
            ReplaceSelection(window, s, u"");
        } else if (s.caret > 0) {
            // At position 0 this branch is not reached, so the text stays and no EN_CHANGE goes
            // out.
            s.text.erase(s.caret - 1, 1);
            s.anchor = --s.caret;
            Changed(window);
        }
        return 0;
    }
    if (c < 0x20 || c == 0x7F) return 0;  // other control characters do nothing
    ReplaceSelection(window, s, std::u16string(1, c));
    return 0;
}

LRESULT OnKeyDown(HWND window, EditState &s, UINT key)
{
    if (key != VK_LEFT && key != VK_RIGHT) return 0;
    if (s.SelStart() != s.SelEnd()) {
        // An arrow key first collapses the selection to the edge on its side without a further
        // step: with 2 to 5 selected, left puts the caret at 2 and right at 5.
        s.caret = key == VK_LEFT ? s.SelStart() : s.SelEnd();
    } else if (key == VK_LEFT) {
        if (s.caret > 0) --s.caret;
    } else if (s.caret < s.text.size()) {
        ++s.caret;
    }
    s.anchor = s.caret;
    Redraw(window);
    return 0;
}

void SetSelection(EditState &s, LONG_PTR start, LONG_PTR end)
{
    // A negative position means the end, and larger ones are cut to the length: in an 8-character
    // text, 0 and -1 select 0 to 8, and 2 and 100 select 2 to 8.
    auto clamp = [&](LONG_PTR v) { return v < 0 ? s.text.size() : std::min<std::size_t>(v, s.text.size()); };
    if (start == -1) {  // drops the selection, the caret stays
        s.anchor = s.caret;
        return;
    }
    s.anchor = clamp(start);
    s.caret = clamp(end);
}

} // namespace

// Recognised by its stored state, not its class name, so the answer is true from WM_NCCREATE until
// the state is removed.
bool IsEditControl(HWND control) { return control && StatesOf<EditState>().Find(control) != nullptr; }

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        DWORD own = static_cast<DWORD>(create->style) & 0xFFFFu;
        // ES_LEFT is 0, so it needs no bit in the mask; the high word with the WS_ styles was
        // masked off above.
        if (own & ~kEditStyles)
            HANDSET_UNSUPPORTED("edit", "styles beyond ES_LEFT and ES_AUTOHSCROLL (one line)", ERROR_INVALID_FLAGS,
                                FALSE);
        auto s = StatesOf<EditState>().Create(window);
        // The initial text is set directly, so creation sends no EN_CHANGE.
        if (create->lpszName) s->text = create->lpszName;
        return TRUE;
    }
    auto s = StatesOf<EditState>().Find(window);
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT:
        s->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        // The old positions may lie past the end of the new text, so they go back to 0 before
        // Changed paints.
        s->anchor = s->caret = 0;
        s->scroll = 0;
        Changed(window);
        return TRUE;
    case WM_GETTEXT: {
        auto *buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the terminating zero: a buffer of 4 takes "hel" from "hello", and 3 is
        // returned.
        std::size_t count = std::min<std::size_t>(s->text.size(), wParam - 1);
        std::copy_n(s->text.data(), count, buffer);
        buffer[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    // Zero asks for the largest limit. Text already present is not shortened; the limit is checked
    // in ReplaceSelection.
    case EM_LIMITTEXT: s->limit = wParam ? std::min<std::size_t>(wParam, kLargestLimit) : kLargestLimit; return 0;
    case EM_SETSEL:
        SetSelection(*s, static_cast<LONG_PTR>(wParam), lParam);
        Redraw(window);
        return 0;
    case EM_GETSEL: {
        auto start = static_cast<DWORD>(s->SelStart()), end = static_cast<DWORD>(s->SelEnd());
        if (wParam) *reinterpret_cast<DWORD *>(wParam) = start;
        if (lParam) *reinterpret_cast<DWORD *>(lParam) = end;
        // The return value has 16 bits for each position, while the two optional pointers receive
        // 32.
        return MAKELRESULT(start, end);
    }
    case WM_CHAR: return OnChar(window, *s, static_cast<WCHAR>(wParam));
    case WM_KEYDOWN: return OnKeyDown(window, *s, static_cast<UINT>(wParam));
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    default: return PaintedControlDefault(window, message, wParam, lParam, *s, Paint, FocusLook::Shown);
    }
}

} // namespace handset::ui
