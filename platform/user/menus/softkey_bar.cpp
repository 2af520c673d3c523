// The soft-key bar: a top-level window of class "MS_SOFTKEY_CE_1.0" owned by
// its parent, over the soft-key area, never activated. Up to two buttons,
// the left and the right soft key, labelled from their string ids; a command
// button sends WM_COMMAND(id, 0) to the parent, a pop-up button opens its
// pop-up of the bar's menu (loaded fresh for the bar and living with it, so
// edits made to it stay until the bar goes). A hidden button draws nothing
// and ignores its key. The bar owned by the foreground window takes the soft
// keys and Back (the newest when it owns several).
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "handset/test/menus.h"
#include "menu_ui.h"
#include "platform/user/layer_hooks.h"
#include "platform/user/screen.h"

namespace handset::ui {

namespace {

// The registry of live bars, keyed by bar window. The lock guards the map and the counter; a
// BarState found here is used after the lock is released, through the shared pointer.
struct Bars {
    std::mutex lock;
    std::unordered_map<HWND, std::shared_ptr<BarState>> bars;
    // Incremented before it is handed out, so the first bar gets order 1 and NewestBarOf can start
    // its search from 0.
    std::uint64_t made = 0;
};

Bars &TheBars()
{
    // Allocated once and never deleted: no static destructor runs, so a lookup made while the
    // process exits still finds a live mutex and map.
    static auto *bars = new Bars;
    return *bars;
}

void Forget(HWND bar)
{
    // Declared before the guard so that it is destroyed after it. If this was the last reference,
    // the BarState destructor and its DestroyMenu then run with the lock already released.
    std::shared_ptr<BarState> gone;
    Bars &all = TheBars();
    std::lock_guard lock(all.lock);
    auto it = all.bars.find(bar);
    if (it == all.bars.end()) return;
    gone = std::move(it->second);
    all.bars.erase(it);
}

// Climbs while the window is a child; null comes back as null. An owned pop-up lacks WS_CHILD, so
// it is returned itself and not its owner.
HWND TopLevelOf(HWND window)
{
    while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    return window;
}

constexpr COLORREF kBarBack = RGB(56, 56, 56);
constexpr COLORREF kBarText = RGB(255, 255, 255);
constexpr COLORREF kBarDisabled = RGB(140, 140, 140);

// Two fonts, one for each screen size class, created on first use and then kept. Callers select
// the result but must not delete it.
HFONT BarFont()
{
    static HFONT fonts[2] = {};
    // A screen 240 wide takes index 1 and a 15 pixel font, one 176 wide takes index 0 and 11
    // pixels. The negative heights ask for character height, without internal leading.
    int big = handset::user::Layout().width >= 240 ? 1 : 0;
    if (!fonts[big]) {
        LOGFONTW lf{};
        lf.lfHeight = big ? -15 : -11;
        lf.lfWeight = FW_BOLD;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        // The array includes its terminating zero, so the copy below ends the face name too.
        const char16_t face[] = u"System";
        std::copy(std::begin(face), std::end(face), lf.lfFaceName);
        fonts[big] = CreateFontIndirectW(&lf);
    }
    return fonts[big];
}

// Redraws the whole client area, background first; BarProc answers WM_ERASEBKGND with 1, so
// nothing else clears it.
void Paint(HWND window, const BarState &bar)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    HBRUSH back = CreateSolidBrush(kBarBack);
    FillRect(dc, &client, back);
    DeleteObject(back);
    HGDIOBJ old = SelectObject(dc, BarFont());
    SetBkMode(dc, TRANSPARENT);
    int margin = handset::user::Layout().width >= 240 ? 6 : 4;
    // Each button gets one half, less a margin at the outer edge. At 240 wide with margin 6 the
    // left label spans 6 to 120 and the right one 120 to 234.
    int half = (client.right - client.left) / 2;
    for (std::size_t i = 0; i < bar.buttons.size(); ++i) {
        const BarButton &b = bar.buttons[i];
        // Skipping leaves the index alone, so a right button stays on the right when the left one
        // is hidden.
        if (b.state & TBSTATE_HIDDEN) continue;
        SetTextColor(dc, (b.state & TBSTATE_ENABLED) ? kBarText : kBarDisabled);
        RECT r = i == 0 ? RECT{client.left + margin, client.top, client.left + half, client.bottom}
                        : RECT{client.left + half, client.top, client.right - margin, client.bottom};
        DrawTextW(dc, b.label.c_str(), static_cast<int>(b.label.size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (i == 0 ? DT_LEFT : DT_RIGHT));
    }
    SelectObject(dc, old);
    EndPaint(window, &ps);
}

// Changes the first button with the given command id and returns its index, or -1 if there is
// none. Only the fields named in dwMask are written, so a state change keeps the label.
LRESULT SetButtonInfo(HWND window, BarState &bar, WPARAM command, const TBBUTTONINFOW *info)
{
    // Both the native and the 32-bit record size are accepted. The state bits are checked only
    // under TBIF_STATE, since without it fsState need not hold anything meaningful.
    if (!info || (info->cbSize != sizeof(TBBUTTONINFOW) && info->cbSize != TBBUTTONINFO_SIZE32) ||
        (info->dwMask & ~(TBIF_STATE | TBIF_TEXT)) ||
        ((info->dwMask & TBIF_STATE) && (info->fsState & ~(TBSTATE_HIDDEN | TBSTATE_ENABLED))))
        HANDSET_UNSUPPORTED("TB_SETBUTTONINFO", "TBIF_STATE (TBSTATE_HIDDEN, TBSTATE_ENABLED) and TBIF_TEXT",
                            ERROR_INVALID_PARAMETER, -1);
    for (std::size_t i = 0; i < bar.buttons.size(); ++i) {
        BarButton &b = bar.buttons[i];
        if (b.command != static_cast<int>(command)) continue;
        if (info->dwMask & TBIF_STATE) b.state = info->fsState;
        if (info->dwMask & TBIF_TEXT) b.label = info->pszText ? info->pszText : u"";
        InvalidateRect(window, nullptr, FALSE);
        return static_cast<LRESULT>(i);
    }
    return -1;
}

// The caller's shared pointer must outlive this call: the owner may destroy the bar while it
// handles the message sent from here.
LRESULT OnKey(const std::shared_ptr<BarState> &bar, UINT key, bool down, bool repeat)
{
    if (key == VK_TBACK) {
        // Notifying and the default action are independent, so both can happen for one press. The
        // owner hears of the press and of the release (marked MOD_KEYUP) but not of repeats, while
        // DefaultBack is told of repeats as well.
        if (bar->Overrides(SHMBOF_NOTIFY) && !repeat)
            PostMessageW(bar->owner, WM_HOTKEY, 0, MAKELPARAM(down ? 0 : MOD_KEYUP, VK_TBACK));
        if (!bar->Overrides(SHMBOF_NODEFAULT)) DefaultBack(bar, down, repeat);
        return 0;
    }
    std::size_t index = key == VK_TSOFT1 ? 0 : 1;
    // Releases and repeats are swallowed, so holding a soft key acts once. The size test covers a
    // bar with fewer than two buttons.
    if (!down || repeat || index >= bar->buttons.size()) return 0;
    const BarButton button = bar->buttons[index];
    if ((button.state & TBSTATE_HIDDEN) || !(button.state & TBSTATE_ENABLED)) return 0;
    if (button.popup >= 0) {
        OpenBarMenu(bar, static_cast<int>(index), key);
        return 0;
    }
    SendMessageW(bar->owner, WM_COMMAND, MAKEWPARAM(button.command, 0), 0);
    return 0;
}

} // namespace

// Runs when the last reference goes, so a bar forgotten in the middle of a message keeps its menu
// until that message has been handled.
BarState::~BarState()
{
    if (menu) DestroyMenu(menu);
}

// The returned reference is taken under the lock and keeps the state alive even if the bar is
// forgotten right afterwards.
std::shared_ptr<BarState> FindBar(HWND bar)
{
    if (!bar) return nullptr;
    Bars &all = TheBars();
    std::lock_guard lock(all.lock);
    auto it = all.bars.find(bar);
    return it == all.bars.end() ? nullptr : it->second;
}

// Scans for the highest order among the owner's bars: with orders 3 and 5 the window of 5 is
// returned. The owner is compared exactly, so it must be the top-level window that SHCreateMenuBar
// stored, not one of its children.
HWND NewestBarOf(HWND owner)
{
    if (!owner) return nullptr;
    Bars &all = TheBars();
    std::lock_guard lock(all.lock);
    HWND newest = nullptr;
    std::uint64_t order = 0;
    for (auto &entry : all.bars)
        if (entry.second->owner == owner && entry.second->order > order) {
            order = entry.second->order;
            newest = entry.first;
        }
    return newest;
}

// Can be called repeatedly: a class that is already registered counts as success.
bool EnsureBarClasses()
{
    struct Kind {
        LPCWSTR name;
        WNDPROC procedure;
    };
    for (const Kind &kind : {Kind{SOFTKEY_BAR_CLASS, BarProc}, Kind{MENU_WINDOW_CLASS, MenuWindowProc}}) {
        WNDCLASSW c{};
        c.lpfnWndProc = kind.procedure;
        c.lpszClassName = kind.name;
        // Saved so that the expected "already exists" failure does not replace the caller's last
        // error.
        DWORD error = GetLastError();
        if (!RegisterClassW(&c)) {
            if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
            SetLastError(error);
        }
    }
    return true;
}

LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto bar = FindBar(window);
    // Messages sent during CreateWindowExW arrive before the bar is in the registry, and others
    // may come after ForgetBar; both get default handling.
    if (!bar) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: Paint(window, *bar); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Bit 30 tells on a key-down that the key was down already. It is set on every key-up as
        // well, hence the test of the message.
        return OnKey(bar, static_cast<UINT>(wParam), message == WM_KEYDOWN,
                     message == WM_KEYDOWN && (lParam & 0x40000000));
    case WM_CHAR: return 0;
    case TB_SETBUTTONINFOW: return SetButtonInfo(window, *bar, wParam, reinterpret_cast<const TBBUTTONINFOW *>(lParam));
    case SHCMBM_OVERRIDEKEY: {
        UINT mask = LOWORD(lParam), flags = HIWORD(lParam);
        if (wParam != VK_TBACK || ((mask | flags) & ~(SHMBOF_NODEFAULT | SHMBOF_NOTIFY)))
            HANDSET_UNSUPPORTED("SHCMBM_OVERRIDEKEY", "VK_TBACK with SHMBOF_NODEFAULT and SHMBOF_NOTIFY",
                                ERROR_INVALID_PARAMETER, FALSE);
        // Bits outside the mask keep their value. With both bits in the mask and only
        // SHMBOF_NODEFAULT in the flags, that one is set and SHMBOF_NOTIFY is cleared.
        bar->backMask |= mask;
        bar->backFlags = (bar->backFlags & ~mask) | (flags & mask);
        return TRUE;
    }
    case WM_DESTROY:
        // The menu's windows are owned by the bar's owner, not by the bar, so destroying the bar
        // would not take them along.
        if (auto menu = CurrentMenu(); menu && menu->bar == window) CloseMenu();
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace handset::ui

using namespace handset::ui;

// The resource, menu and classes are settled before the window is made, so a failure up to there
// only drops the BarState, whose destructor frees a loaded menu. hwndMB is written on success
// alone.
BOOL SHCreateMenuBar(SHMENUBARINFO *info)
{
    if (!info || (info->cbSize != SHMENUBARINFO_SIZE32 && info->cbSize != sizeof(SHMENUBARINFO)))
        HANDSET_UNSUPPORTED("SHCreateMenuBar", "a record of 36 bytes or the native size", ERROR_INVALID_PARAMETER,
                            FALSE);
    if (info->dwFlags != 0) HANDSET_UNSUPPORTED("SHCreateMenuBar", "dwFlags 0", ERROR_INVALID_FLAGS, FALSE);
    HWND owner = TopLevelOf(info->hwndParent);
    if (!owner || !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    EnsureMenuHooks();
    auto bar = std::make_shared<BarState>();
    WORD menuId = 0;
    if (!ReadBarResource(info->hInstRes, info->nToolBarId, &menuId, &bar->buttons)) return FALSE;
    if (menuId) {
        bar->menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(menuId));
        if (!bar->menu) return FALSE;
    }
    // Checked once here so that a bad resource fails at creation and not at the first key press.
    // OpenBarMenu looks the pop-up up again, as the menu can be edited later.
    for (const BarButton &b : bar->buttons)
        if (b.popup >= 0 && (!bar->menu || !GetSubMenu(bar->menu, b.popup))) {
            handset::DebugLog("SHCreateMenuBar: bar %u names pop-up %d that its menu lacks", info->nToolBarId,
                              b.popup);
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return FALSE;
        }
    if (!EnsureBarClasses()) return FALSE;
    const handset::user::ScreenLayout &layout = handset::user::Layout();
    HWND window = CreateWindowExW(0, SOFTKEY_BAR_CLASS, u"", WS_POPUP, 0, layout.height - layout.softKeyHeight,
                                  layout.width, layout.softKeyHeight, owner, nullptr, info->hInstRes, nullptr);
    if (!window) return FALSE;
    bar->window = window;
    bar->owner = owner;
    {
        Bars &all = TheBars();
        std::lock_guard lock(all.lock);
        bar->order = ++all.made;
        // Registered before ShowWindow, so the first WM_PAINT already finds its state.
        all.bars[window] = bar;
    }
    ShowWindow(window, SW_SHOWNA);
    info->hwndMB = window;
    return TRUE;
}

HWND SHFindMenuBar(HWND window) { return NewestBarOf(window); }

// Takes the bar itself, not its owner. UpdateWindow makes the repaint happen before the call
// returns.
BOOL DrawMenuBar(HWND bar)
{
    if (!FindBar(bar)) HANDSET_UNSUPPORTED("DrawMenuBar", "a soft-key bar", ERROR_INVALID_WINDOW_HANDLE, FALSE);
    InvalidateRect(bar, nullptr, FALSE);
    UpdateWindow(bar);
    return TRUE;
}

namespace handset::ui {

void ForgetBar(HWND bar) { Forget(bar); }

} // namespace handset::ui

namespace handset::test {

std::vector<BarButtonInfo> BarButtons(HWND bar)
{
    std::vector<BarButtonInfo> out;
    if (auto b = FindBar(bar))
        for (const BarButton &button : b->buttons)
            out.push_back({button.command, button.state, button.style, button.label, button.popup});
    return out;
}

// The menu still belongs to the bar, so the caller must not destroy it.
HMENU BarMenu(HWND bar)
{
    auto b = FindBar(bar);
    return b ? b->menu : nullptr;
}

} // namespace handset::test
