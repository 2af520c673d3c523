// Notifications and drawing helpers shared by the controls.
#include "control_support.h"

#include <algorithm>
#include <atomic>

namespace handset::ui {

namespace {
// Counts live control states, reports events to a control's parent and supplies the drawing steps
// the controls share. The count is atomic because it is changed outside the lock of the state
// tables. A control paints by making a ControlPaint, which holds the device context and font for
// its lifetime, and drawing through the helpers; Redraw triggers such a paint.
std::atomic<int> g_liveStates{0};
} // namespace

void CountControlState(int change) { g_liveStates += change; }
int LiveControlStates() { return g_liveStates.load(); }

void NotifyParent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (!parent) return;
    auto id = static_cast<WORD>(GetDlgCtrlID(control));
    // SendMessageW returns after the parent has handled the code, so the caller's state must be up
    // to date before this call.
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR *header, UINT code)
{
    HWND parent = GetParent(control);
    if (!parent) return 0;
    header->hwndFrom = control;
    // The full id goes here, while WM_COMMAND carries its low 16 bits: 70000 would arrive there as
    // 4464.
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header->code = code;
    return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

void FillSolid(HDC dc, const RECT &rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT &rect, COLORREF colour)
{
    // Below 2 pixels opposite edges would overlap or cross, so nothing is drawn.
    if (rect.right - rect.left < 2 || rect.bottom - rect.top < 2) return;
    FillSolid(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, colour);
    FillSolid(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
    FillSolid(dc, RECT{rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, colour);
    FillSolid(dc, RECT{rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, colour);
}

HFONT ControlFont(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

void DrawLine(HDC dc, const std::u16string &text, RECT rect, COLORREF colour, UINT align)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
}

int LineHeight(HDC dc)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight > 0 ? metrics.tmHeight : 12;
}

void DrawArrow(HDC dc, const RECT &rect, Arrow direction, COLORREF colour)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Two thirds of the shorter side, at least 3: a 12 by 9 rect gives 6.
    int size = std::max(3, std::min(w, h) * 2 / 3);
    int cx = rect.left + w / 2, cy = rect.top + h / 2;
    // Rows (or columns) that grow by one pixel each side: a filled triangle.
    for (int i = 0; i < size; ++i) {
        // For size 6, half runs 0, 0, 1, 1, 2, 2, so the strips are 1, 1, 3, 3, 5 and 5 pixels
        // long, starting at the tip.
        int half = i / 2;
        RECT r{};
        switch (direction) {
        case Arrow::Left: r = RECT{cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1}; break;
        case Arrow::Right: r = RECT{cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1}; break;
        case Arrow::Down: r = RECT{cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1}; break;
        case Arrow::Up: r = RECT{cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1}; break;
        }
        FillSolid(dc, r, colour);
    }
}

ControlPaint::ControlPaint(HWND window, HFONT font) : window_(window)
{
    dc_ = BeginPaint(window, &paint_);
    GetClientRect(window, &client_);
    focused_ = GetFocus() == window;
    enabled_ = IsWindowEnabled(window) != FALSE;
    if (dc_) oldFont_ = SelectObject(dc_, ControlFont(font));
}

ControlPaint::~ControlPaint()
{
    // The old font goes back before EndPaint gives up the device context, so the control's font is
    // not left selected in it.
    if (dc_ && oldFont_) SelectObject(dc_, oldFont_);
    if (dc_) EndPaint(window_, &paint_);
}

void Redraw(HWND window)
{
    InvalidateRect(window, nullptr, FALSE);
    // UpdateWindow sends WM_PAINT at once instead of leaving it to the queue, so callers change
    // their state before calling Redraw.
    UpdateWindow(window);
}

} // namespace handset::ui
