// The window procedure of every dialog: it sets DWL_MSGRESULT to 0, calls the
// dialog's procedure, and hands the sender DWL_MSGRESULT when the procedure
// returned TRUE ("handled"); WM_INITDIALOG's answer is the procedure's own.
// FALSE runs the default handling: the focus saved on deactivation comes
// back on activation, the background is white, WM_CLOSE is IDCANCEL,
// WM_SETFONT/WM_GETFONT keep the dialog's font, DM_REPOSITION keeps the
// dialog in the work area; anything else is DefWindowProcW's.
#include "dialog_record.h"

namespace handset::ui {

namespace {

bool Usable(HWND control)
{
    if (!control || !IsWindow(control)) return false;
    auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

void RestoreFocus(const std::shared_ptr<DialogRecord> &d)
{
    HWND target = d->savedFocus;
    if (!Usable(target) || DialogOf(target) != d) target = FirstTabStop(d->window);
    SetFocus(target ? target : d->window);
}

void KeepInWorkArea(const std::shared_ptr<DialogRecord> &d)
{
    RECT work{}, rect{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(d->window, &rect);
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    int x = std::max<int>(work.left, std::min<int>(rect.left, work.right - w));
    int y = std::max<int>(work.top, std::min<int>(rect.top, work.bottom - h));
    if (x != rect.left || y != rect.top)
        SetWindowPos(d->window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ScrollFocusIntoView(d);
}

LRESULT DefaultHandling(const std::shared_ptr<DialogRecord> &d, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) RestoreFocus(d);
        return 0;
    case WM_SETFOCUS:
        // The dialog itself passes the focus on to its control.
        RestoreFocus(d);
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_WINDOW));
        return 1;
    }
    case WM_CLOSE: SendMessageW(window, WM_COMMAND, IDCANCEL, 0); return 0;
    case WM_SETFONT: d->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    case DM_REPOSITION: KeepInWorkArea(d); return 0;
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_GETDLGCODE:
    case WM_INITDIALOG: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto d = FindDialog(window);
    if (!d) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && DialogOf(focus) == d) d->savedFocus = focus;
    }
    d->msgResult = 0;
    INT_PTR handled = d->procedure(window, message, wParam, lParam);
    if (message == WM_INITDIALOG) return handled;
    if (handled) return d->msgResult.load();
    return DefaultHandling(d, window, message, wParam, lParam);
}

} // namespace handset::ui
