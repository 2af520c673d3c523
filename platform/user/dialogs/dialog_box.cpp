// Modal dialogs: DialogBoxIndirectParamW and DialogBoxParamW. The dialog is a
// top-level window of class "Dialog" owned by the parent's top-level window.
// In order: its controls in template order, the template font to each of
// them (WM_SETFONT), WM_INITDIALOG (TRUE puts the focus on the first visible
// enabled WS_TABSTOP control), then, unless EndDialog ran meanwhile, shown
// and activated with the owner disabled; the modal loop; at the end the
// owner enabled and activated again, then the dialog destroyed. A dialog
// destroyed from outside its loop ends with IDCANCEL; WM_QUIT ends it with
// IDCANCEL too and is posted again afterwards.
#include <cstring>

#include "dialog_record.h"
#include "dialog_script.h"
#include "dialog_template.h"
#include "handset/test/dialogs.h"
#include "platform/user/controls/controls.h"
#include "platform/user/screen.h"

namespace handset::ui {

namespace {

// The class every dialog of the layer uses (the message boxes' too): no
// procedure of its own, each dialog gets the dialog manager's.
bool EnsureDialogClass()
{
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.lpszClassName = u"Dialog";
    DWORD error = GetLastError();
    if (RegisterClassW(&c)) return true;
    if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    SetLastError(error);
    return true;
}

HWND TopLevelOf(HWND window)
{
    while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    return window;
}

// The template font: its point size at the screen's 96 pixels per inch.
HFONT MakeFont(const DialogTemplate &t)
{
    LOGFONTW lf{};
    lf.lfHeight = -((t.pointSize * 96 + 36) / 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = DEFAULT_QUALITY;
    std::size_t n = std::min<std::size_t>(t.face.size(), 31);
    std::memcpy(lf.lfFaceName, t.face.data(), n * sizeof(WCHAR));
    return CreateFontIndirectW(&lf);
}

// Base units of a font: the average width of the letters and the height.
void MeasureBaseUnits(HFONT font, int *x, int *y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, font);
    static const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    TEXTMETRICW metrics{};
    if (GetTextExtentPoint32W(dc, letters, 52, &size) && GetTextMetricsW(dc, &metrics)) {
        *x = std::max(1, static_cast<int>((size.cx / 26 + 1) / 2));
        *y = std::max(1, static_cast<int>(metrics.tmHeight));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
}

RECT PlaceDialog(const DialogTemplate &t, const DialogRecord &d)
{
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int w = UnitsToX(d, t.cx), h = UnitsToY(d, t.cy);
    int x = work.left + UnitsToX(d, t.x), y = work.top + UnitsToY(d, t.y);
    if (t.style & DS_CENTER) {
        x = work.left + (work.right - work.left - w) / 2;
        y = work.top + (work.bottom - work.top - h) / 2;
    }
    return RECT{x, y, x + w, y + h};
}

// Makes the controls; false when one could not be made.
bool MakeControls(const DialogTemplate &t, DialogRecord &d)
{
    for (const DialogItem &item : t.items) {
        HWND control = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(),
                                       (item.style | WS_CHILD) & ~WS_POPUP, UnitsToX(d, item.x), UnitsToY(d, item.y),
                                       UnitsToX(d, item.cx), UnitsToY(d, item.cy), d.window,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), d.instance, nullptr);
        if (!control) {
            handset::DebugLog("DialogBox: control %u of class %s could not be made", item.id,
                              handset::text::ToUtf8(item.className.c_str()).c_str());
            return false;
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(d.font), FALSE);
    }
    return true;
}

struct Ending {
    bool quit = false;
    WPARAM quitCode = 0;
};

void RunLoop(const std::shared_ptr<DialogRecord> &d, Ending *ending)
{
    HWND dialog = d->window;
    ++d->loopDepth;
    while (!d->ended && IsWindow(dialog)) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (RunDialogStep(dialog)) continue;
            BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == -1) break;
            if (got == 0) msg.message = WM_QUIT;
        }
        if (msg.message == WM_QUIT) {
            ending->quit = true;
            ending->quitCode = msg.wParam;
            break;
        }
        if (!msg.hwnd && msg.message == kDialogGone) continue;
        if (!RouteDialogKey(d, msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!IsWindow(dialog)) break;
        HWND focus = GetFocus();
        if (focus && focus != d->savedFocus && DialogOf(focus) == d) {
            d->savedFocus = focus;
            ScrollFocusIntoView(d);
        }
    }
    --d->loopDepth;
    // A wake-up the loop ended before: take it back from the queue. Only the
    // innermost loop waits, so another dialog's wake-up is not needed either.
    MSG gone;
    while (PeekMessageW(&gone, nullptr, kDialogGone, kDialogGone, PM_REMOVE)) {
    }
}

} // namespace

INT_PTR RunDialog(HINSTANCE instance, const void *bytes, std::size_t size, HWND parent, DLGPROC procedure,
                  LPARAM param)
{
    DialogTemplate t;
    const char *problem = "";
    TemplateCheck check = ReadDialogTemplate(bytes, size, &t, &problem);
    if (check == TemplateCheck::Unsupported)
        HANDSET_UNSUPPORTED("DialogBoxIndirectParamW", problem, ERROR_INVALID_PARAMETER, -1);
    if (check == TemplateCheck::Damaged) {
        handset::DebugLog("DialogBoxIndirectParamW: %s", problem);
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    if (!procedure) HANDSET_UNSUPPORTED("DialogBoxIndirectParamW", "a dialog procedure", ERROR_INVALID_PARAMETER, -1);
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    if (!EnsureDialogClass()) return -1;
    EnsureControlClasses();

    auto d = std::make_shared<DialogRecord>();
    d->procedure = procedure;
    d->instance = instance;
    d->owner = TopLevelOf(parent);
    if (t.hasFont) {
        d->font = MakeFont(t);
        if (!d->font) return -1;
        d->ownsFont = true;
    } else {
        d->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    MeasureBaseUnits(d->font, &d->baseX, &d->baseY);

    HWND previousActive = GetActiveWindow();
    RECT place = PlaceDialog(t, *d);
    DWORD style = (t.style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    HWND dialog = CreateWindowExW(t.exStyle, u"Dialog", t.title.c_str(), style, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, d->owner, nullptr, instance,
                                  nullptr);
    if (!dialog) return -1;
    d->window = dialog;
    AddDialog(d);
    SetWindowLongW(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DialogWindowProc));
    if (!MakeControls(t, *d)) {
        DestroyWindow(dialog);
        RemoveDialog(dialog);
        return -1;
    }

    HWND first = FirstTabStop(dialog);
    d->initialising = true;
    LRESULT focusFirst = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    d->initialising = false;

    Ending ending;
    bool ownerDisabled = false;
    if (!d->ended && IsWindow(dialog)) {
        if (focusFirst && first && IsWindow(first)) SetFocus(first);
        HWND focus = GetFocus();
        if (focus && DialogOf(focus) == d) d->savedFocus = focus;
        if (d->owner && IsWindow(d->owner)) ownerDisabled = EnableWindow(d->owner, FALSE) == FALSE;
        ShowWindow(dialog, SW_SHOW);
        ScrollFocusIntoView(d);
        RunLoop(d, &ending);
    }
    INT_PTR result = d->ended ? d->result : IDCANCEL;

    if (ownerDisabled && IsWindow(d->owner)) EnableWindow(d->owner, TRUE);
    HWND back = previousActive && IsWindow(previousActive) ? previousActive : d->owner;
    if (back && back != dialog && IsWindow(back) && IsWindowVisible(back) && IsWindowEnabled(back) &&
        GetWindowThreadProcessId(back, nullptr) == GetCurrentThreadId())
        SetActiveWindow(back);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    RemoveDialog(dialog);
    if (ending.quit) PostQuitMessage(static_cast<int>(ending.quitCode));
    return result;
}

} // namespace handset::ui

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM param)
{
    return handset::ui::RunDialog(instance, dialogTemplate, 0, parent, procedure, param);
}

INT_PTR handset::test::DialogBoxFromBytes(HINSTANCE instance, const void *bytes, std::size_t size, HWND parent,
                                          DLGPROC procedure, LPARAM param)
{
    return handset::ui::RunDialog(instance, bytes, size, parent, procedure, param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM param)
{
    HRSRC resource = FindResourceW(instance, name, RT_DIALOG);
    if (!resource) return -1;
    const void *bytes = LockResource(LoadResource(instance, resource));
    if (!bytes) return -1;
    return handset::ui::RunDialog(instance, bytes, SizeofResource(instance, resource), parent, procedure, param);
}
