// Where the soft keys and Back go: the key filter in front of the focus
// window hands every key of the thread to an open menu, and the soft keys
// and Back to the newest bar of the foreground window, before the dialog
// manager and the focus window see them; with no bar they stay key messages.
// The bar's default Back (no SHMBOF_NODEFAULT): with the focus in an edit
// control, the erase of SHSendBackToFocusWindow; in a dialog, WM_COMMAND(
// IDCANCEL, 0) to it; otherwise the program goes behind. A menu closes
// without a command when its owner loses the foreground or goes.
#include <mutex>

#include "menu_ui.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialog_record.h"
#include "platform/user/keypad.h"
#include "platform/user/layer_hooks.h"

namespace handset::ui {

namespace {

bool IsKeyMessage(UINT message) { return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR; }

bool Filter(MSG &message)
{
    if (!IsKeyMessage(message.message)) return false;
    if (auto menu = CurrentMenu(); menu && !menu->closing && menu->thread == GetCurrentThreadId()) {
        if (!menu->levels.empty()) message.hwnd = menu->levels.back().window;
        return false;
    }
    if (message.message == WM_CHAR) return false;
    auto key = static_cast<UINT>(message.wParam);
    if (key != VK_TSOFT1 && key != VK_TSOFT2 && key != VK_TBACK) return false;
    HWND front = GetForegroundWindow();
    if (!front || GetWindowThreadProcessId(front, nullptr) != GetCurrentThreadId()) return false;
    if (HWND bar = NewestBarOf(front)) message.hwnd = bar;
    return false;
}

void SendBack(HWND focus, bool down, bool repeat)
{
    if (down) {
        SendMessageW(focus, WM_KEYDOWN, VK_BACK, repeat ? 0x40000001 : 0x00000001);
        SendMessageW(focus, WM_CHAR, 8, repeat ? 0x40000001 : 0x00000001);
    } else {
        SendMessageW(focus, WM_KEYUP, VK_BACK, static_cast<LPARAM>(0xC0000001u));
    }
}

} // namespace

void EnsureMenuHooks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        handset::user::AddKeyFilter(Filter);
        handset::user::AddActivationListener([](HWND window, bool active) {
            if (active) return;
            if (auto menu = CurrentMenu(); menu && menu->owner == window) CloseMenu();
        });
        handset::user::AddDestroyListener([](HWND window) {
            ForgetMenuOf(window);
            ForgetBar(window);
        });
    });
}

void DefaultBack(const std::shared_ptr<BarState> &bar, bool down, bool repeat)
{
    HWND focus = GetFocus();
    if (focus && IsEditControl(focus)) {
        SendBack(focus, down, repeat);
        return;
    }
    if (!down || repeat) return;
    if (FindDialog(bar->owner)) {
        SendMessageW(bar->owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return;
    }
    handset::user::SendProgramBehind();
}

} // namespace handset::ui

BOOL SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    if (message != WM_HOTKEY || HIWORD(lParam) != VK_TBACK)
        HANDSET_UNSUPPORTED("SHSendBackToFocusWindow", "WM_HOTKEY for VK_TBACK", ERROR_INVALID_PARAMETER, FALSE);
    HWND focus = GetFocus();
    if (!focus) return FALSE;
    handset::ui::SendBack(focus, !(LOWORD(lParam) & MOD_KEYUP), false);
    return TRUE;
}
