// The open menu: one top-level window of class "MNU" per open level, owned
// by the bar's parent, above the soft key that opened it (a submenu beside
// its item), never activated; it exists exactly while the level is open.
// WM_ENTERMENULOOP to the owner first; WM_INITMENUPOPUP(menu, MAKELPARAM(
// position, FALSE)) before each level shows, every time, and the level is
// drawn from the menu's state after that. Up and down move the highlight
// (skipping separators, wrapping); right or action on a pop-up item opens it;
// action on an enabled item closes every level, sends WM_EXITMENULOOP,
// destroys the last window and then posts WM_COMMAND(id, 0) to the owner;
// grayed items cannot be chosen; left or Back closes one level; the soft key
// that opened the menu closes it. Drawn in the system font; a level taller
// than the work area scrolls to keep the highlight in view. The owner's
// thread goes on dispatching its other messages meanwhile: keys reach the
// menu through the key filter, everything else its own loop.
#include <algorithm>
#include <mutex>

#include "handset/test/menus.h"
#include "menu_table.h"
#include "menu_ui.h"
#include "platform/user/screen.h"

namespace handset::ui {

namespace {

std::mutex g_lock;
std::shared_ptr<OpenMenu> g_menu;  // under g_lock

constexpr COLORREF kMenuBack = RGB(222, 222, 222);    // COLOR_MENU
constexpr COLORREF kMenuText = RGB(0, 0, 0);
constexpr COLORREF kMenuGray = RGB(128, 128, 128);    // COLOR_GRAYTEXT
constexpr COLORREF kHighlight = RGB(0, 51, 153);      // COLOR_HIGHLIGHT
constexpr COLORREF kHighlightText = RGB(255, 255, 255);
constexpr COLORREF kMenuBorder = RGB(64, 64, 64);
constexpr int kSeparatorHeight = 5;

struct Metrics {
    int row = 16;
    int mark = 14;   // the check column
    int arrow = 10;  // the submenu arrow column
};

Metrics MeasureMetrics(HDC dc)
{
    Metrics m;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int text = tm.tmHeight > 0 ? tm.tmHeight : 12;
    m.row = text + 4;
    m.mark = text + 2;
    m.arrow = std::max(8, text / 2 + 4);
    return m;
}

int ItemHeight(const MenuItem &item, const Metrics &m) { return item.IsSeparator() ? kSeparatorHeight : m.row; }

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

void Fill(HDC dc, RECT r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The size a level needs for its items now.
SIZE LevelSize(const std::vector<MenuItem> &items)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    Metrics m = MeasureMetrics(dc);
    int width = 0, height = 2;
    for (const MenuItem &item : items) {
        height += ItemHeight(item, m);
        if (item.IsSeparator()) continue;
        SIZE size{};
        GetTextExtentPoint32W(dc, item.text.data(), static_cast<int>(item.text.size()), &size);
        width = std::max<int>(width, size.cx);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{std::max(48, width + m.mark + m.arrow + 6), std::max(height, m.row + 2)};
}

bool Selectable(const MenuItem &item) { return !item.IsSeparator(); }

int FirstSelectable(const std::vector<MenuItem> &items)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (Selectable(items[i])) return static_cast<int>(i);
    return -1;
}

MenuLevel *LevelOf(OpenMenu &menu, HWND window)
{
    for (MenuLevel &level : menu.levels)
        if (level.window == window) return &level;
    return nullptr;
}

// Keeps the highlight inside the menu and the first item shown so that the
// highlight is in view.
void Settle(MenuLevel &level, const std::vector<MenuItem> &items, int height, const Metrics &m)
{
    int count = static_cast<int>(items.size());
    if (level.highlight >= count || (level.highlight >= 0 && !Selectable(items[static_cast<std::size_t>(level.highlight)])))
        level.highlight = FirstSelectable(items);
    level.first = std::clamp(level.first, 0, std::max(0, count - 1));
    if (level.highlight < 0) return;
    if (level.highlight < level.first) level.first = level.highlight;
    while (level.first < level.highlight) {
        int bottom = 1;
        for (int i = level.first; i <= level.highlight; ++i) bottom += ItemHeight(items[static_cast<std::size_t>(i)], m);
        if (bottom <= height - 1) break;
        ++level.first;
    }
}

void DrawMark(HDC dc, RECT cell, bool radio, COLORREF colour)
{
    int size = std::min(cell.right - cell.left, cell.bottom - cell.top) - 6;
    if (size < 3) return;
    int x = cell.left + (cell.right - cell.left - size) / 2, y = cell.top + (cell.bottom - cell.top - size) / 2;
    if (radio) {
        // A dot: a filled disc of rows.
        int r = std::max(1, size / 3);
        x += size / 2 - r;
        y += size / 2 - r;
        for (int dy = -r; dy <= r; ++dy) {
            int dx = 0;
            while ((dx + 1) * (dx + 1) + dy * dy <= r * r) ++dx;
            Fill(dc, RECT{x + r - dx, y + r + dy, x + r + dx + 1, y + r + dy + 1}, colour);
        }
        return;
    }
    // A tick: down to the right, then up to the right.
    int third = size / 3;
    for (int i = 0; i < size; ++i) {
        int py = i <= third ? y + size / 2 + i : y + size / 2 + third - (i - third);
        Fill(dc, RECT{x + i, py - 1, x + i + 1, py + 1}, colour);
    }
}

void DrawArrowRight(HDC dc, RECT cell, COLORREF colour)
{
    int h = std::min<int>(cell.bottom - cell.top - 6, 7);
    if (h < 3) return;
    int x = cell.left + (cell.right - cell.left - h / 2) / 2, top = cell.top + (cell.bottom - cell.top - h) / 2;
    for (int i = 0; i <= h / 2; ++i) Fill(dc, RECT{x + i, top + i, x + i + 1, top + h - i}, colour);
}

void PaintLevel(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    MenuLevel level;
    {
        std::lock_guard lock(g_lock);
        if (g_menu)
            if (MenuLevel *l = LevelOf(*g_menu, window)) level = *l;
    }
    std::vector<MenuItem> items = SnapshotMenu(level.menu);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    Metrics m = MeasureMetrics(dc);
    Settle(level, items, client.bottom - client.top, m);
    {
        std::lock_guard lock(g_lock);
        if (g_menu)
            if (MenuLevel *l = LevelOf(*g_menu, window)) *l = level;
    }
    Fill(dc, client, kMenuBack);
    SetBkMode(dc, TRANSPARENT);
    int y = client.top + 1;
    bool more = false;  // items below the last one drawn
    for (int i = level.first; i < static_cast<int>(items.size()); ++i) {
        const MenuItem &item = items[static_cast<std::size_t>(i)];
        int h = ItemHeight(item, m);
        if (y + h > client.bottom - 1) {
            more = true;
            break;
        }
        RECT row{client.left + 1, y, client.right - 1, y + h};
        y += h;
        if (item.IsSeparator()) {
            Fill(dc, RECT{row.left + 2, row.top + h / 2, row.right - 2, row.top + h / 2 + 1}, kMenuGray);
            continue;
        }
        bool lit = i == level.highlight;
        if (lit) Fill(dc, row, kHighlight);
        COLORREF ink = item.IsGrayed() ? kMenuGray : (lit ? kHighlightText : kMenuText);
        if (item.state & MF_CHECKED)
            DrawMark(dc, RECT{row.left, row.top, row.left + m.mark, row.bottom}, (item.type & MFT_RADIOCHECK) != 0, ink);
        RECT text{row.left + m.mark, row.top, row.right - m.arrow, row.bottom};
        SetTextColor(dc, ink);
        DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        if (item.IsPopup()) DrawArrowRight(dc, RECT{row.right - m.arrow, row.top, row.right, row.bottom}, ink);
    }
    // The frame and, on a scrolled level, a mark where items are out of view.
    Fill(dc, RECT{client.left, client.top, client.right, client.top + 1}, kMenuBorder);
    Fill(dc, RECT{client.left, client.bottom - 1, client.right, client.bottom}, kMenuBorder);
    Fill(dc, RECT{client.left, client.top, client.left + 1, client.bottom}, kMenuBorder);
    Fill(dc, RECT{client.right - 1, client.top, client.right, client.bottom}, kMenuBorder);
    if (level.first > 0) Fill(dc, RECT{client.right / 2 - 3, client.top + 1, client.right / 2 + 4, client.top + 3}, kMenuBorder);
    if (more)
        Fill(dc, RECT{client.right / 2 - 3, client.bottom - 3, client.right / 2 + 4, client.bottom - 1}, kMenuBorder);
    SelectObject(dc, old);
    EndPaint(window, &ps);
}

void Repaint(HWND window)
{
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

std::shared_ptr<OpenMenu> TakeMenu()
{
    std::lock_guard lock(g_lock);
    auto menu = std::move(g_menu);
    g_menu.reset();
    return menu;
}

// Shows one more level. The owner prepares the menu first; the level is
// drawn from what the menu holds after that.
void OpenLevel(const std::shared_ptr<OpenMenu> &menu, HMENU popup, int position, const RECT *beside, UINT key)
{
    SendMessageW(menu->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
    if (CurrentMenu() != menu || !IsWindow(menu->owner) || !IsMenu(popup)) return;
    std::vector<MenuItem> items = SnapshotMenu(popup);
    SIZE size = LevelSize(items);
    const handset::user::ScreenLayout &layout = handset::user::Layout();
    RECT work = layout.WorkArea();
    size.cx = std::min<LONG>(size.cx, layout.width);
    size.cy = std::min<LONG>(size.cy, work.bottom - work.top);
    int x, y;
    if (!beside) {
        // Above the soft key that opened it.
        x = key == VK_TSOFT2 ? layout.width - size.cx : 0;
        y = work.bottom - size.cy;
    } else {
        x = beside->right - 2 + size.cx <= layout.width ? beside->right - 2 : std::max<int>(0, beside->left - size.cx + 2);
        y = std::clamp<int>(beside->top, work.top, work.bottom - size.cy);
    }
    HWND window = CreateWindowExW(WS_EX_TOPMOST, MENU_WINDOW_CLASS, u"", WS_POPUP, x, y, size.cx, size.cy,
                                  menu->owner, nullptr, nullptr, nullptr);
    if (!window) return;
    {
        std::lock_guard lock(g_lock);
        MenuLevel level;
        level.window = window;
        level.menu = popup;
        level.highlight = FirstSelectable(items);
        menu->levels.push_back(level);
    }
    ShowWindow(window, SW_SHOWNA);
    UpdateWindow(window);
}

// The row of an item in its level's window, in screen coordinates.
RECT ItemRect(const MenuLevel &level, int index)
{
    RECT r{};
    GetWindowRect(level.window, &r);
    std::vector<MenuItem> items = SnapshotMenu(level.menu);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    Metrics m = MeasureMetrics(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    int y = r.top + 1;
    for (int i = level.first; i < index && i < static_cast<int>(items.size()); ++i)
        y += ItemHeight(items[static_cast<std::size_t>(i)], m);
    return RECT{r.left, y, r.right, y + m.row};
}

void CloseLevels(const std::shared_ptr<OpenMenu> &menu, std::size_t keep)
{
    while (true) {
        HWND window;
        {
            std::lock_guard lock(g_lock);
            if (menu->levels.size() <= keep) return;
            window = menu->levels.back().window;
            menu->levels.pop_back();
        }
        if (IsWindow(window)) DestroyWindow(window);
    }
}

// Every level goes: WM_EXITMENULOOP to the owner before the last window.
void Finish(const std::shared_ptr<OpenMenu> &menu, int command)
{
    menu->closing = true;
    CloseLevels(menu, 1);
    if (IsWindow(menu->owner)) SendMessageW(menu->owner, WM_EXITMENULOOP, FALSE, 0);
    CloseLevels(menu, 0);
    {
        std::lock_guard lock(g_lock);
        if (g_menu == menu) g_menu.reset();
    }
    if (command >= 0 && IsWindow(menu->owner))
        PostMessageW(menu->owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

void Move(const std::shared_ptr<OpenMenu> &menu, MenuLevel &level, int step)
{
    std::vector<MenuItem> items = SnapshotMenu(level.menu);
    int count = static_cast<int>(items.size());
    if (count == 0) return;
    int at = level.highlight < 0 ? (step > 0 ? -1 : count) : level.highlight;
    for (int tries = 0; tries < count; ++tries) {
        at = (at + step + count) % count;
        if (Selectable(items[static_cast<std::size_t>(at)])) break;
    }
    {
        std::lock_guard lock(g_lock);
        if (MenuLevel *l = LevelOf(*menu, level.window)) l->highlight = at;
    }
    Repaint(level.window);
}

void OnKey(const std::shared_ptr<OpenMenu> &menu, UINT key, bool repeat)
{
    MenuLevel level;
    std::size_t depth;
    {
        std::lock_guard lock(g_lock);
        if (menu->levels.empty()) return;
        level = menu->levels.back();
        depth = menu->levels.size();
    }
    switch (key) {
    case VK_UP: Move(menu, level, -1); return;
    case VK_DOWN: Move(menu, level, 1); return;
    case VK_LEFT:
    case VK_TBACK:
        if (repeat) return;
        if (depth > 1) CloseLevels(menu, depth - 1);
        else Finish(menu, -1);
        return;
    case VK_RIGHT:
    case VK_RETURN: {
        if (repeat) return;
        std::vector<MenuItem> items = SnapshotMenu(level.menu);
        if (level.highlight < 0 || level.highlight >= static_cast<int>(items.size())) return;
        const MenuItem &item = items[static_cast<std::size_t>(level.highlight)];
        if (item.IsPopup()) {
            RECT row = ItemRect(level, level.highlight);
            OpenLevel(menu, item.submenu, level.highlight, &row, menu->openingKey);
        } else if (key == VK_RETURN && !item.IsGrayed()) {
            Finish(menu, static_cast<int>(item.id));
        }
        return;
    }
    default:
        if (key == menu->openingKey && !repeat) Finish(menu, -1);
        return;
    }
}

} // namespace

std::shared_ptr<OpenMenu> CurrentMenu()
{
    std::lock_guard lock(g_lock);
    return g_menu;
}

void OpenBarMenu(const std::shared_ptr<BarState> &bar, int button, UINT key)
{
    if (CurrentMenu()) CloseMenu();
    HMENU popup = GetSubMenu(bar->menu, bar->buttons[static_cast<std::size_t>(button)].popup);
    if (!popup || !EnsureBarClasses()) return;
    auto menu = std::make_shared<OpenMenu>();
    menu->owner = bar->owner;
    menu->bar = bar->window;
    menu->openingKey = key;
    menu->thread = GetCurrentThreadId();
    {
        std::lock_guard lock(g_lock);
        g_menu = menu;
    }
    SendMessageW(menu->owner, WM_ENTERMENULOOP, FALSE, 0);
    if (CurrentMenu() != menu) return;
    OpenLevel(menu, popup, bar->buttons[static_cast<std::size_t>(button)].popup, nullptr, key);
    bool shown;
    {
        std::lock_guard lock(g_lock);
        shown = !menu->levels.empty();
    }
    if (!shown && CurrentMenu() == menu) Finish(menu, -1);
}

void CloseMenu()
{
    if (auto menu = CurrentMenu(); menu && !menu->closing) Finish(menu, -1);
}

void ForgetMenuOf(HWND gone)
{
    std::shared_ptr<OpenMenu> menu = CurrentMenu();
    if (!menu || menu->closing) return;
    bool ours = gone == menu->owner || gone == menu->bar;
    {
        std::lock_guard lock(g_lock);
        ours = ours || LevelOf(*menu, gone) != nullptr;
    }
    if (!ours) return;
    menu->closing = true;
    TakeMenu();
    // What is left goes without messages: its owner or a level went.
    for (const MenuLevel &level : menu->levels)
        if (IsWindow(level.window)) DestroyWindow(level.window);
}

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: PaintLevel(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
        if (auto menu = CurrentMenu(); menu && !menu->closing)
            OnKey(menu, static_cast<UINT>(wParam), (lParam & 0x40000000) != 0);
        return 0;
    case WM_KEYUP:
    case WM_CHAR: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace handset::ui

std::vector<handset::test::OpenMenuLevel> handset::test::OpenMenuLevels()
{
    std::vector<OpenMenuLevel> out;
    std::lock_guard lock(handset::ui::g_lock);
    if (handset::ui::g_menu)
        for (const auto &level : handset::ui::g_menu->levels)
            out.push_back({level.window, level.menu, level.highlight, level.first});
    return out;
}
