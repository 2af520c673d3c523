// The soft-key bar and the open menu inside the layer: the bars of the
// program, the one menu open at a time, and the key filter in front of the
// focus window that gives them their keys.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "handset/handset.h"

namespace handset::ui {

// ---- Bars ----
struct BarButton {
    int command = 0;
    BYTE state = 0;
    BYTE style = 0;
    std::u16string label;
    int popup = -1;  // index of its pop-up in the bar's menu; -1: a command button
};

struct BarState {
    HWND window = nullptr;
    HWND owner = nullptr;
    HMENU menu = nullptr;  // the bar's own copy of its menu resource, destroyed with the bar
    std::vector<BarButton> buttons;
    UINT backMask = 0;     // SHCMBM_OVERRIDEKEY for VK_TBACK
    UINT backFlags = 0;
    std::uint64_t order = 0;

    ~BarState();
    bool Overrides(UINT flag) const { return (backMask & flag) && (backFlags & flag); }
};

std::shared_ptr<BarState> FindBar(HWND bar);
// A bar went: its state (and its menu) go too.
void ForgetBar(HWND bar);
// The newest bar the window owns, else NULL.
HWND NewestBarOf(HWND owner);

// Reads a menu-bar resource (RT_RCDATA): false when it is missing; the
// buttons and the menu id otherwise. Loud about what it does not honour.
bool ReadBarResource(HINSTANCE instance, UINT id, WORD *menuId, std::vector<BarButton> *buttons);

// ---- The open menu ----
struct MenuLevel {
    HWND window = nullptr;
    HMENU menu = nullptr;
    int highlight = -1;
    int first = 0;  // the first item drawn when the level scrolls
};

struct OpenMenu {
    HWND owner = nullptr;
    HWND bar = nullptr;
    UINT openingKey = 0;  // the soft key that opened it
    DWORD thread = 0;
    std::vector<MenuLevel> levels;
    bool closing = false;
};

// Opens pop-up index popup of the bar's menu above the button's soft key.
void OpenBarMenu(const std::shared_ptr<BarState> &bar, int button, UINT key);
// The menu open in this program (there is one at most), else null.
std::shared_ptr<OpenMenu> CurrentMenu();
// Closes every level without a command (WM_EXITMENULOOP to a live owner).
void CloseMenu();
// A window of the menu or its bar or owner went: the menu goes without messages.
void ForgetMenuOf(HWND gone);

// ---- Keys ----
// Installs the filter and the listeners once per process.
void EnsureMenuHooks();
// The bar's default Back: erase in an edit, IDCANCEL to a dialog, else the
// program goes behind. Press (down) or release.
void DefaultBack(const std::shared_ptr<BarState> &bar, bool down, bool repeat);
// Registers the bar's and the menu's window classes in this program.
bool EnsureBarClasses();

LRESULT CALLBACK BarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK MenuWindowProc(HWND, UINT, WPARAM, LPARAM);

} // namespace handset::ui
