// The list view ("SysListView32"): LVS_REPORT with one column, LVS_SINGLESEL,
// LVS_NOCOLUMNHEADER (LVS_SHOWSELALWAYS, LVS_NOSORTHEADER accepted).
// LVM_INSERTCOLUMNW (LVCF_WIDTH), LVM_INSERTITEMW (LVIF_TEXT),
// LVM_GETITEMCOUNT, LVM_SETITEMSTATE and LVM_GETITEMSTATE (LVIS_FOCUSED,
// LVIS_SELECTED), LVM_GETNEXTITEM (LVNI_ALL, LVNI_FOCUSED, LVNI_SELECTED),
// LVM_GET/SETEXTENDEDLISTVIEWSTYLE (LVS_EX_FULLROWSELECT),
// LVM_SET/GETCALLBACKMASK (a state in the mask is neither stored nor drawn),
// WM_SETFONT, WM_GETFONT. Each WM_KEYDOWN first sends LVN_KEYDOWN to the
// parent; then up and down move selection and focus. WM_CHAR does nothing.
#include <algorithm>
#include <vector>

#include "control_support.h"
#include "controls.h"

namespace handset::ui {

namespace {

// Shows one column of text rows, with at most one of them selected and one focused. ListViewProc
// creates a ListViewState per window at WM_NCCREATE, and messages then edit its rows through that
// state. Row states are set through SetState, whether by LVM_SETITEMSTATE or by the arrow keys, so
// the limit of one holds for both. Paint and OnKeyDown find the current row the same way, the
// focused one or else the selected one, and Paint scrolls to it. States that the owner claims
// through the callback mask are kept out of the rows altogether.
constexpr DWORD kListViewStyles = LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER |
                                  LVS_NOSORTHEADER;
// The states a row can store; SetState drops other bits, and the messages that take a state mask
// refuse them.
constexpr UINT kStates = LVIS_FOCUSED | LVIS_SELECTED;

struct Row {
    std::u16string text;
    UINT state = 0;
};

// Row states live in the rows themselves, so inserting a row moves focus and selection along with
// their texts and no index needs adjusting.
struct ListViewState {
    std::vector<Row> rows;
    // Set by the first LVM_INSERTCOLUMNW, which also makes a second one fail. Until then Paint
    // uses the whole client width.
    bool column = false;
    int columnWidth = 0;
    DWORD exStyle = 0;
    UINT callbackMask = 0;
    // First row shown; written only by Paint.
    int top = 0;
    HFONT font = nullptr;

    bool Valid(WPARAM index) const { return index < rows.size(); }
    // First row after the given one that has at least one of the bits in state, or -1. Pass -1 as
    // after to include row 0.
    int Find(UINT state, int after) const
    {
        for (int i = after + 1; i < static_cast<int>(rows.size()); ++i)
            if (rows[static_cast<std::size_t>(i)].state & state) return i;
        return -1;
    }
};

// Sets the states of one row (the others lose a single selection and the focus).
void SetState(ListViewState &s, std::size_t index, UINT state, UINT mask)
{
    mask &= kStates & ~s.callbackMask;  // the owner keeps states in the callback mask
    // Focus is taken from all rows only when this call really gives it to one. Clearing a state on
    // one row leaves the others alone.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        for (Row &r : s.rows) r.state &= ~LVIS_FOCUSED;
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED))
        for (Row &r : s.rows) r.state &= ~LVIS_SELECTED;  // LVS_SINGLESEL
    Row &row = s.rows[index];
    // Only bits in mask change. A focused row (1) given state 2 with mask 3 ends as (1 & ~3) | (2
    // & 3) = 2: selected, no longer focused.
    row.state = (row.state & ~mask) | (state & mask);
}

// Chooses the first row to show, then draws from there. It is the only place that scrolls, so a
// message that moves the focus just needs to redraw.
void Paint(HWND window, ListViewState &s)
{
    ControlPaint paint(window, s.font);
    HDC dc = paint.dc();
    if (!dc) return;
    RECT client = paint.client();
    FillSolid(dc, client, kControlBack);
    int rowHeight = LineHeight(dc) + 4;
    int visible = std::max(1, static_cast<int>(client.bottom - client.top) / rowHeight);
    // The focused row leads and the selected one stands in for it, the same order as in OnKeyDown,
    // so the view follows the row that the arrow keys start from.
    int current = s.Find(LVIS_FOCUSED, -1);
    if (current < 0) current = s.Find(LVIS_SELECTED, -1);
    if (current >= 0) {
        if (current < s.top) s.top = current;
        // With 5 rows visible, top 0 and current 7, top becomes 3 and rows 3 to 7 are shown.
        if (current >= s.top + visible) s.top = current - visible + 1;
    }
    // Keeps the last page full: 10 rows with 5 visible allow a top of 5 at most, and a list
    // shorter than the page starts at 0.
    s.top = std::clamp(s.top, 0, std::max(0, static_cast<int>(s.rows.size()) - visible));
    int width = s.column ? s.columnWidth : static_cast<int>(client.right - client.left);
    COLORREF ink = paint.enabled() ? kControlText : kGrayText;
    for (int i = s.top; i < static_cast<int>(s.rows.size()) && i < s.top + visible; ++i) {
        const Row &row = s.rows[static_cast<std::size_t>(i)];
        RECT r{client.left, client.top + (i - s.top) * rowHeight, client.left + width,
               client.top + (i - s.top + 1) * rowHeight};
        bool selected = (row.state & LVIS_SELECTED) != 0;
        if (selected) {
            RECT back = r;
            // Without LVS_EX_FULLROWSELECT the bar covers only the text plus 2 pixels on either
            // side, and stops at the column's edge.
            if (!(s.exStyle & LVS_EX_FULLROWSELECT)) {
                SIZE size{};
                GetTextExtentPoint32W(dc, row.text.data(), static_cast<int>(row.text.size()), &size);
                back.right = std::min<LONG>(r.right, r.left + size.cx + 4);
            }
            FillSolid(dc, back, kSelectionBack);
        }
        RECT text{r.left + 2, r.top, r.right - 2, r.bottom};
        DrawLine(dc, row.text, text, selected ? kSelectionText : ink, DT_LEFT);
        // The focus frame surrounds the whole row even where the selection bar is narrower, and
        // shows only while the control has the focus.
        if ((row.state & LVIS_FOCUSED) && paint.focused()) FrameSolid(dc, r, selected ? kSelectionText : kFocusFrame);
    }
}

// Tells the parent first, then moves focus and selection together by one row. If both states are
// in the callback mask, SetState stores nothing and the arrows leave the rows as they were, so the
// owner has to act on LVN_KEYDOWN itself.
LRESULT OnKeyDown(HWND window, const std::shared_ptr<ListViewState> &s, WPARAM key, LPARAM lParam)
{
    NMLVKEYDOWN down{};
    down.wVKey = static_cast<WORD>(key);
    down.flags = static_cast<UINT>(HIWORD(lParam));
    NotifyParent(window, &down.hdr, LVN_KEYDOWN);
    // Checked after the notification, as the parent's handler may have destroyed the window or
    // changed the rows. For the same reason the current row and the count are read only below.
    if (!IsWindow(window) || (key != VK_UP && key != VK_DOWN) || s->rows.empty()) return 0;
    int current = s->Find(LVIS_FOCUSED, -1);
    if (current < 0) current = s->Find(LVIS_SELECTED, -1);
    int count = static_cast<int>(s->rows.size());
    // With no current row either arrow goes to row 0. With 5 rows, down from 4 gives 5, is clamped
    // to 4 and ends at the next line without a redraw.
    int next = current < 0 ? 0 : std::clamp(current + (key == VK_UP ? -1 : 1), 0, count - 1);
    if (next == current) return 0;
    SetState(*s, static_cast<std::size_t>(next), LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    Redraw(window);
    return 0;
}

} // namespace

// Judged by the state created at WM_NCCREATE, not by the window's class name.
bool IsListView(HWND control) { return control && StatesOf<ListViewState>().Find(control) != nullptr; }

LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        DWORD own = static_cast<DWORD>(create->style) & 0xFFFFu;
        // The view type is a field of several bits, not a flag: the first test lets all of its
        // values through, so the second has to pick out report view.
        if ((own & ~kListViewStyles) || (own & LVS_TYPEMASK) != LVS_REPORT)
            HANDSET_UNSUPPORTED("SysListView32", "LVS_REPORT with LVS_SINGLESEL and LVS_NOCOLUMNHEADER",
                                ERROR_INVALID_FLAGS, FALSE);
        StatesOf<ListViewState>().Create(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto s = StatesOf<ListViewState>().Find(window);
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case LVM_INSERTCOLUMNW: {
        const auto *column = reinterpret_cast<const LVCOLUMNW *>(lParam);
        if (!column || (column->mask & ~LVCF_WIDTH) || s->column || wParam != 0)
            HANDSET_UNSUPPORTED("LVM_INSERTCOLUMNW", "one column, LVCF_WIDTH", ERROR_INVALID_PARAMETER, -1);
        s->column = true;
        s->columnWidth = column->cx;
        Redraw(window);
        return 0;
    }
    case LVM_INSERTITEMW: {
        const auto *item = reinterpret_cast<const LVITEMW *>(lParam);
        if (!item || item->mask != LVIF_TEXT || item->iSubItem != 0)
            HANDSET_UNSUPPORTED("LVM_INSERTITEMW", "LVIF_TEXT of item 0's column", ERROR_INVALID_PARAMETER, -1);
        // A position outside the list is moved to its nearest end: -3 becomes 0, and 99 in a list
        // of 3 rows becomes 3. The answer is the position really used.
        std::size_t at = item->iItem < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(item->iItem),
                                                                      s->rows.size());
        s->rows.insert(s->rows.begin() + static_cast<std::ptrdiff_t>(at), Row{item->pszText ? item->pszText : u"", 0});
        Redraw(window);
        return static_cast<LRESULT>(at);
    }
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(s->rows.size());
    case LVM_SETITEMSTATE: {
        const auto *item = reinterpret_cast<const LVITEMW *>(lParam);
        if (!item || (item->stateMask & ~kStates))
            HANDSET_UNSUPPORTED("LVM_SETITEMSTATE", "LVIS_FOCUSED and LVIS_SELECTED", ERROR_INVALID_PARAMETER, FALSE);
        // Here -1 addresses every row. The state bits are stripped from the value, so the call can
        // clear states but not set them.
        if (static_cast<int>(wParam) == -1) {
            // Every row: only clearing makes sense for single states.
            for (std::size_t i = 0; i < s->rows.size(); ++i)
                SetState(*s, i, item->state & ~(LVIS_FOCUSED | LVIS_SELECTED), item->stateMask);
        } else {
            if (!s->Valid(wParam)) return FALSE;
            SetState(*s, wParam, item->state, item->stateMask);
        }
        Redraw(window);
        return TRUE;
    }
    // lParam is the mask of states asked for. A bad index answers 0, as does a row with none of
    // them; states in the callback mask are never reported.
    case LVM_GETITEMSTATE: return s->Valid(wParam) ? static_cast<LRESULT>(s->rows[wParam].state & lParam) : 0;
    case LVM_GETNEXTITEM: {
        auto flags = static_cast<UINT>(LOWORD(lParam));
        if (flags & ~(LVNI_FOCUSED | LVNI_SELECTED))
            HANDSET_UNSUPPORTED("LVM_GETNEXTITEM", "LVNI_ALL, LVNI_FOCUSED, LVNI_SELECTED", ERROR_INVALID_PARAMETER,
                                -1);
        // The search begins after this row, so -1 starts at the top and passing the last answer
        // continues from it.
        int start = static_cast<int>(wParam);
        if (flags == LVNI_ALL) return start + 1 < static_cast<int>(s->rows.size()) ? start + 1 : -1;
        // Works without translation because LVNI_FOCUSED and LVNI_SELECTED have the same values as
        // the matching LVIS_ bits. With both given, a row with either one matches.
        return s->Find(flags, start);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(s->exStyle);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A zero mask means all bits: lParam then replaces the whole style, while otherwise only
        // the masked bits change.
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        auto style = static_cast<DWORD>(lParam);
        if ((style & mask) & ~LVS_EX_FULLROWSELECT)
            HANDSET_UNSUPPORTED("LVM_SETEXTENDEDLISTVIEWSTYLE", "LVS_EX_FULLROWSELECT", ERROR_INVALID_PARAMETER, 0);
        DWORD previous = s->exStyle;
        s->exStyle = (s->exStyle & ~mask) | (style & mask);
        Redraw(window);
        return static_cast<LRESULT>(previous);
    }
    case LVM_SETCALLBACKMASK:
        if (wParam & ~kStates)
            HANDSET_UNSUPPORTED("LVM_SETCALLBACKMASK", "LVIS_FOCUSED and LVIS_SELECTED", ERROR_INVALID_PARAMETER,
                                FALSE);
        s->callbackMask = static_cast<UINT>(wParam);
        // Drops what the rows already hold, so that Find and Paint stop seeing states the owner
        // has taken over. Taking a state out of the mask later does not bring it back.
        for (Row &r : s->rows) r.state &= ~s->callbackMask;
        Redraw(window);
        return TRUE;
    case LVM_GETCALLBACKMASK: return static_cast<LRESULT>(s->callbackMask);
    case WM_KEYDOWN: return OnKeyDown(window, s, wParam, lParam);
    case WM_CHAR: return 0;  // no search by typed characters
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return PaintedControlDefault(window, message, wParam, lParam, *s, Paint, FocusLook::Shown);
    }
}

} // namespace handset::ui
