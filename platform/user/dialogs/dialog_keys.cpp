// The dialog manager's key routing, for keys to the dialog or its controls
// (the soft-key bar has taken the soft keys and Back before). WM_GETDLGCODE
// (wParam the key, lParam the MSG*) to the focus control decides:
// DLGC_WANTALLKEYS: the key goes to the control. Otherwise the action key is
// WM_COMMAND(IDOK, 0) to the dialog unless the control is a button that takes
// it (a check box toggles); up and down move the focus to the previous or
// next visible, enabled WS_TABSTOP control, wrapping, except in a control
// that keeps them for its own selection (a plain list box until its first or
// last entry, a list view, a tree view); left and right go to a control that wants arrows; every other
// key goes to the control, and becomes characters for it when it wants them.
#include <algorithm>
#include <vector>

#include "dialog_record.h"
#include "platform/user/controls/controls.h"

namespace handset::ui {

namespace {

bool Inside(HWND window, HWND dialog)
{
    for (HWND w = window; w; w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
        if (w == dialog) return true;
    return false;
}

// The dialog's controls in the order they were made (new windows go on top
// of their siblings, so that is the list from the bottom).
std::vector<HWND> Controls(HWND dialog)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    std::reverse(out.begin(), out.end());
    return out;
}

// By the control's own style: the dialog itself may not be shown yet.
bool IsTabStop(HWND control)
{
    auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED) && (style & WS_TABSTOP);
}

void Deliver(MSG &message, bool characters)
{
    if (characters) TranslateMessage(&message);
    DispatchMessageW(&message);
}

} // namespace

HWND FirstTabStop(HWND dialog)
{
    for (HWND c : Controls(dialog))
        if (IsTabStop(c)) return c;
    return nullptr;
}

HWND MoveDialogFocus(const std::shared_ptr<DialogRecord> &d, bool forward)
{
    std::vector<HWND> stops;
    for (HWND c : Controls(d->window))
        if (IsTabStop(c)) stops.push_back(c);
    if (stops.empty()) return nullptr;
    HWND focus = GetFocus();
    auto at = std::find(stops.begin(), stops.end(), focus);
    std::size_t next;
    if (at == stops.end()) next = forward ? 0 : stops.size() - 1;
    else if (forward) next = (static_cast<std::size_t>(at - stops.begin()) + 1) % stops.size();
    else next = (static_cast<std::size_t>(at - stops.begin()) + stops.size() - 1) % stops.size();
    HWND target = stops[next];
    if (target == focus) return target;
    SetFocus(target);
    // A control that takes selections gets its whole text selected, as on entry.
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
    d->savedFocus = target;
    ScrollFocusIntoView(d);
    return target;
}

void ScrollFocusIntoView(const std::shared_ptr<DialogRecord> &d)
{
    HWND dialog = d->window;
    bool scrolls = (GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL) != 0;
    int shift = 0;
    if (!scrolls) {
        shift = d->scrolled;  // the controls go back where the template put them
    } else {
        HWND focus = GetFocus();
        if (!focus || !Inside(focus, dialog) || focus == dialog) return;
        HWND control = focus;
        while (GetParent(control) != dialog) control = GetParent(control);
        RECT r{}, client{};
        GetWindowRect(control, &r);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        GetClientRect(dialog, &client);
        int top = r.top - origin.y, bottom = r.bottom - origin.y;
        if (bottom > client.bottom) shift = -std::min<int>(bottom - client.bottom, std::max<int>(0, top));
        else if (top < 0) shift = std::min(-top, d->scrolled);
    }
    if (shift == 0) return;
    for (HWND c : Controls(dialog)) {
        RECT r{};
        GetWindowRect(c, &r);
        POINT p{r.left, r.top};
        ScreenToClient(dialog, &p);
        SetWindowPos(c, nullptr, p.x, p.y + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    d->scrolled -= shift;
    InvalidateRect(dialog, nullptr, TRUE);
}

bool RouteDialogKey(const std::shared_ptr<DialogRecord> &d, MSG &message)
{
    if (message.message != WM_KEYDOWN && message.message != WM_KEYUP && message.message != WM_CHAR) return false;
    HWND dialog = d->window;
    if (!message.hwnd || !Inside(message.hwnd, dialog)) return false;
    HWND focus = GetFocus();
    HWND control = focus && focus != dialog && Inside(focus, dialog) ? focus : nullptr;
    auto code = control ? static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, message.wParam,
                                                         reinterpret_cast<LPARAM>(&message)))
                        : 0u;
    if (code & DLGC_WANTALLKEYS) return false;  // translated and dispatched as usual
    if (message.message == WM_CHAR) {
        if (code & DLGC_WANTCHARS) DispatchMessageW(&message);
        return true;
    }
    if (message.message == WM_KEYUP) {
        DispatchMessageW(&message);
        return true;
    }
    switch (message.wParam) {
    case VK_RETURN:
        if (code & DLGC_BUTTON) Deliver(message, false);
        else if (!(message.lParam & 0x40000000))  // a held key confirms once
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return true;
    case VK_UP:
    case VK_DOWN: {
        bool up = message.wParam == VK_UP;
        if ((code & DLGC_WANTARROWS) && ControlKeepsUpDown(control) && !ListBoxAtEdge(control, up))
            Deliver(message, false);
        else
            MoveDialogFocus(d, !up);
        return true;
    }
    case VK_LEFT:
    case VK_RIGHT:
        if (code & DLGC_WANTARROWS) Deliver(message, false);
        return true;
    default: Deliver(message, (code & DLGC_WANTCHARS) != 0); return true;
    }
}

} // namespace handset::ui
