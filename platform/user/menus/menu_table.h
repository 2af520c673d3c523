// HMENU objects: items with ids, texts, marks and pop-ups, kept in one table
// under one lock. Handles are never reused while the program runs, so a
// stale handle is simply not found.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "handset/handset.h"

namespace handset::ui {

struct MenuItem {
    UINT id = 0;            // command id; 0 for separators and pop-ups
    UINT type = 0;          // MFT_SEPARATOR, MFT_RADIOCHECK
    UINT state = 0;         // MF_GRAYED, MF_DISABLED, MF_CHECKED
    std::u16string text;
    HMENU submenu = nullptr;  // pop-up items only

    bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
    bool IsPopup() const { return submenu != nullptr; }
    bool IsGrayed() const { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

std::mutex &MenuLock();

// ---- Lock held ----
Menu *FindMenuLocked(HMENU menu);
HMENU NewMenuLocked(bool popup);
// The menu and every submenu it holds (each once, also in a cycle).
void DestroyMenuLocked(HMENU menu);

// An item found by position in one menu, or by command id anywhere below it
// (depth first, the menu's own items before a pop-up's).
struct ItemRef {
    HMENU holder = nullptr;
    Menu *menu = nullptr;
    std::size_t index = 0;
    MenuItem &Item() const { return menu->items[index]; }
};
bool LocateLocked(HMENU menu, UINT item, bool byPosition, ItemRef *out);

// LoadMenuW's reading of a template within its size; NULL (ERROR_INVALID_DATA)
// for a damaged one. Lock NOT held.
HMENU MenuFromTemplateBytes(const BYTE *data, std::size_t size);

// A copy of a menu's items for drawing outside the lock; empty for a menu
// that is gone.
std::vector<MenuItem> SnapshotMenu(HMENU menu);

} // namespace handset::ui
