// The list box ("listbox", LBS_NOTIFY; LBS_NOINTEGRALHEIGHT and
// LBS_HASSTRINGS accepted): LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING,
// LB_RESETCONTENT, LB_GETCOUNT, LB_SETCURSEL (-1 clears), LB_GETCURSEL,
// LB_SETITEMDATA, LB_GETITEMDATA, LB_GETTEXT, LB_GETTEXTLEN. LBN_SELCHANGE
// only when a key changed the selection, never for a message; LBN_SETFOCUS
// and LBN_KILLFOCUS. A plain list box moves its selection with up and down;
// a spinner (buddied by an up-down control) shows the selected entry on one
// line with arrows and moves it with left and right, once the up-down's
// notification to the dialog did not veto the change.
#include <algorithm>
#include <vector>

#include "control_support.h"
#include "controls.h"

namespace handset::ui {

namespace {

// Keeps a list of texts with at most one selected and draws it either as rows or as one line
// between two arrows. ListBoxProc creates a ListBoxState per window at WM_NCCREATE and looks it up
// for later messages; Insert, the delete and reset cases and OnKeyDown edit it and ask for a
// redraw, and Paint turns it into pixels. MakeSpinner switches the mode by storing an up-down
// handle, which Paint and OnKeyDown both test. Code that changes entries must keep selection in
// step, because Paint and the key handler use it as an index.
constexpr DWORD kListBoxStyles = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | 0x0040u /* LBS_HASSTRINGS */;

struct Entry {
    std::u16string text;
    LPARAM data = 0;
};

struct ListBoxState {
    std::vector<Entry> entries;
    // Either -1 for no selection or an index into entries; Insert and LB_DELETESTRING shift it so
    // that it stays on the same entry.
    int selection = -1;
    int top = 0;  // first row shown
    // Low 16 style bits from creation; after that SelectByKey reads LBS_NOTIFY from them.
    DWORD style = 0;
    HFONT font = nullptr;
    HWND upDown = nullptr;  // set: a spinner

    // The index is unsigned, so a selection of -1 cast to WPARAM becomes a huge number and fails
    // the test like any other bad index.
    bool Valid(WPARAM index) const { return index < entries.size(); }
};

// Not only draws: in row mode it also settles s.top, so scrolling follows the selection at the
// next paint and the code that moves the selection need not care about it.
void Paint(HWND window, ListBoxState &s)
{
    ControlPaint paint(window, s.font);
    HDC dc = paint.dc();
    if (!dc) return;
    RECT client = paint.client();
    FillSolid(dc, client, kControlBack);
    COLORREF ink = paint.enabled() ? kControlText : kGrayText;
    if (s.upDown) {
        // One line: the selected entry between its arrows.
        int arrow = std::max(7, static_cast<int>(client.bottom - client.top) * 3 / 4);
        FrameSolid(dc, client, paint.focused() ? kFocusFrame : kControlBorder);
        COLORREF arrows = paint.focused() ? kFocusFrame : kControlBorder;
        // With a client area 100 wide and 20 high, arrow is 15: the boxes span 1 to 16 and 84 to
        // 99, and the text gets 17 to 83.
        DrawArrow(dc, RECT{client.left + 1, client.top, client.left + 1 + arrow, client.bottom}, Arrow::Left, arrows);
        DrawArrow(dc, RECT{client.right - 1 - arrow, client.top, client.right - 1, client.bottom}, Arrow::Right, arrows);
        // With no selection the index is -1, Valid fails and only the frame and arrows appear.
        if (s.Valid(static_cast<WPARAM>(s.selection)))
            DrawLine(dc, s.entries[static_cast<std::size_t>(s.selection)].text,
                     RECT{client.left + arrow + 2, client.top, client.right - arrow - 2, client.bottom}, ink, DT_CENTER);
        return;
    }
    FrameSolid(dc, client, paint.focused() ? kFocusFrame : kControlBorder);
    int row = LineHeight(dc) + 2;
    // The 2 taken off is the frame. A height of 52 with rows of 16 gives 50 / 16 = 3; a box too
    // low for one row still counts as 1, so the selected entry gets drawn.
    int rows = std::max(1, static_cast<int>(client.bottom - client.top - 2) / row);
    // Scrolls just far enough to show the selection: with 3 rows, top 0 and selection 5, top
    // becomes 3 and rows 3, 4 and 5 are shown.
    if (s.selection >= 0) {
        if (s.selection < s.top) s.top = s.selection;
        if (s.selection >= s.top + rows) s.top = s.selection - rows + 1;
    }
    // Deleting entries can leave top too far down; 4 entries in 3 rows allow at most 1.
    s.top = std::clamp(s.top, 0, std::max(0, static_cast<int>(s.entries.size()) - rows));
    // The clip keeps a row that is taller than the box from painting over the frame; RestoreDC
    // takes it off again.
    SaveDC(dc);
    IntersectClipRect(dc, client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
    for (int i = s.top; i < static_cast<int>(s.entries.size()) && i < s.top + rows; ++i) {
        RECT r{client.left + 1, client.top + 1 + (i - s.top) * row, client.right - 1,
               client.top + 1 + (i - s.top + 1) * row};
        bool selected = i == s.selection;
        if (selected) FillSolid(dc, r, kSelectionBack);
        r.left += 2;
        DrawLine(dc, s.entries[static_cast<std::size_t>(i)].text, r, selected ? kSelectionText : ink, DT_LEFT);
    }
    RestoreDC(dc, -1);
}

// A key moved the selection to index.
void SelectByKey(HWND window, ListBoxState &s, int index)
{
    // A key at the end of the list leaves the index unchanged, and the parent must not hear of a
    // change that did not happen.
    if (index == s.selection) return;
    s.selection = index;
    Redraw(window);
    if (s.style & LBS_NOTIFY) NotifyParent(window, LBN_SELCHANGE);
}

// Up and down work on a plain list and stop at its ends; left and right work on a spinner, where
// the up-down is asked first and its UDS_WRAP style decides what happens at the ends.
LRESULT OnKeyDown(HWND window, const std::shared_ptr<ListBoxState> &s, UINT key)
{
    int count = static_cast<int>(s->entries.size());
    if (count == 0) return 0;
    if (!s->upDown) {
        // With nothing selected, either key picks the first entry.
        if (key == VK_UP) SelectByKey(window, *s, s->selection < 0 ? 0 : std::max(0, s->selection - 1));
        if (key == VK_DOWN) SelectByKey(window, *s, s->selection < 0 ? 0 : std::min(count - 1, s->selection + 1));
        return 0;
    }
    if (key != VK_LEFT && key != VK_RIGHT) return 0;
    int delta = key == VK_LEFT ? -1 : 1;
    HWND upDown = s->upDown;
    // Asked before anything moves, so the up-down is given the old position and the step, and a
    // veto leaves nothing to undo.
    if (UpDownVetoes(upDown, s->selection, delta)) return 0;
    bool wrap = (GetWindowLongW(upDown, GWL_STYLE) & UDS_WRAP) != 0;
    int next = s->selection + delta;
    // From no selection, right picks the first entry, left the last one when wrapping and
    // otherwise the first.
    if (s->selection < 0) next = delta > 0 ? 0 : (wrap ? count - 1 : 0);
    if (next < 0) next = wrap ? count - 1 : 0;
    // With 4 entries, right from 3 gives 4, which becomes 0 when wrapping and 3 otherwise. In the
    // second case SelectByKey sees no change and stays silent.
    if (next >= count) next = wrap ? 0 : count - 1;
    SelectByKey(window, *s, next);
    return 0;
}

// Serves both LB_ADDSTRING, which passes -1, and LB_INSERTSTRING. Entries are never sorted, and a
// null text is stored as an empty one.
LRESULT Insert(HWND window, ListBoxState &s, WPARAM at, LPARAM text)
{
    auto count = s.entries.size();
    // Compared as an int so that -1 means "at the end" however wide WPARAM is. An index equal to
    // the count also appends; a larger one is refused.
    std::size_t index = static_cast<int>(at) == -1 ? count : at;
    if (index > count) return LB_ERR;
    s.entries.insert(s.entries.begin() + static_cast<std::ptrdiff_t>(index),
                     Entry{text ? reinterpret_cast<LPCWSTR>(text) : u"", 0});
    // An entry put at or before the selected one pushes it down: selection 2 with an insert at 2
    // becomes 3. No selection stays -1, as index is at least 0.
    if (s.selection >= static_cast<int>(index)) ++s.selection;
    Redraw(window);
    return static_cast<LRESULT>(index);
}

} // namespace

// True only for a plain list box; false for a spinner and for a window without list box state.
bool ListBoxKeepsUpDown(HWND control)
{
    auto s = StatesOf<ListBoxState>().Find(control);
    return s && !s->upDown;
}

// True when a plain list's selection cannot go further in the given direction. An empty list is at
// both edges; a filled list with no selection is at neither.
bool ListBoxAtEdge(HWND control, bool up)
{
    auto s = StatesOf<ListBoxState>().Find(control);
    if (!s || s->upDown) return false;
    int count = static_cast<int>(s->entries.size());
    if (count == 0) return true;
    return up ? s->selection == 0 : s->selection == count - 1;
}

// Null both for a plain list box and for a window that is no list box.
HWND SpinnerUpDown(HWND listBox)
{
    auto s = StatesOf<ListBoxState>().Find(listBox);
    return s ? s->upDown : nullptr;
}

// From here on the list box paints and takes keys as a spinner; passing a null upDown makes it
// plain again. Entries and selection are kept.
void MakeSpinner(HWND listBox, HWND upDown)
{
    if (auto s = StatesOf<ListBoxState>().Find(listBox)) {
        s->upDown = upDown;
        Redraw(listBox);
    }
}

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        // The low 16 bits belong to the window class; the WS_ styles above them are not checked
        // here.
        DWORD own = static_cast<DWORD>(create->style) & 0xFFFFu;
        if (own & ~kListBoxStyles)
            HANDSET_UNSUPPORTED("listbox", "styles beyond LBS_NOTIFY, LBS_NOINTEGRALHEIGHT and LBS_HASSTRINGS",
                                ERROR_INVALID_FLAGS, FALSE);
        StatesOf<ListBoxState>().Create(window)->style = own;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto s = StatesOf<ListBoxState>().Find(window);
    // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, when there is no
    // state yet.
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case LB_ADDSTRING: return Insert(window, *s, static_cast<WPARAM>(-1), lParam);
    case LB_INSERTSTRING: return Insert(window, *s, wParam, lParam);
    case LB_DELETESTRING: {
        if (!s->Valid(wParam)) return LB_ERR;
        int index = static_cast<int>(wParam);
        s->entries.erase(s->entries.begin() + index);
        // Deleting the selected entry clears the selection; deleting one before it moves the index
        // down, so selection 3 becomes 2 when entry 1 goes. Neither notifies the parent.
        if (s->selection == index) s->selection = -1;
        else if (s->selection > index) --s->selection;
        Redraw(window);
        return static_cast<LRESULT>(s->entries.size());
    }
    case LB_RESETCONTENT:
        s->entries.clear();
        s->selection = -1;
        s->top = 0;
        Redraw(window);
        return 0;
    case LB_GETCOUNT: return static_cast<LRESULT>(s->entries.size());
    case LB_SETCURSEL:
        // A message never notifies; -1 clears and answers LB_ERR, as it always has.
        if (static_cast<int>(wParam) == -1) {
            s->selection = -1;
            Redraw(window);
            return LB_ERR;
        }
        if (!s->Valid(wParam)) return LB_ERR;
        s->selection = static_cast<int>(wParam);
        Redraw(window);
        return s->selection;
    case LB_GETCURSEL: return s->selection < 0 ? LB_ERR : s->selection;
    case LB_SETITEMDATA:
        if (!s->Valid(wParam)) return LB_ERR;
        s->entries[wParam].data = lParam;
        return 0;
    case LB_GETITEMDATA: return s->Valid(wParam) ? s->entries[wParam].data : LB_ERR;
    case LB_GETTEXT: {
        if (!s->Valid(wParam) || !lParam) return LB_ERR;
        // No buffer size comes with this message: the caller must have room for the LB_GETTEXTLEN
        // answer plus one for the closing zero.
        const std::u16string &text = s->entries[wParam].text;
        auto *out = reinterpret_cast<LPWSTR>(lParam);
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN: return s->Valid(wParam) ? static_cast<LRESULT>(s->entries[wParam].text.size()) : LB_ERR;
    case WM_KEYDOWN: return OnKeyDown(window, s, static_cast<UINT>(wParam));
    // Without this the dialog's own keyboard handling would use the arrow keys to move the focus
    // to another control.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // The redraw changes the frame's colour. The focus notifications go out even without
    // LBS_NOTIFY, which here governs only LBN_SELCHANGE.
    case WM_SETFOCUS:
        Redraw(window);
        NotifyParent(window, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Redraw(window);
        NotifyParent(window, LBN_KILLFOCUS);
        return 0;
    default: return PaintedControlDefault(window, message, wParam, lParam, *s, Paint, FocusLook::Shown);
    }
}

} // namespace handset::ui
