// The table of HMENU objects.
#include "menu_table.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace handset::ui {

namespace {

struct Table {
    std::mutex lock;
    // Menus are held by pointer so that their addresses survive a rehash: a Menu pointer stays
    // valid while others are added, until its own menu is destroyed or the lock is released.
    std::unordered_map<UINT_PTR, std::unique_ptr<Menu>> menus;
    UINT_PTR next = 0x00C10000;
};

// Outlives static destruction: modules may destroy menus while the process ends.
Table &TheTable()
{
    static auto *table = new Table;
    return *table;
}

UINT_PTR Key(HMENU menu) { return reinterpret_cast<UINT_PTR>(menu); }

bool LocateByCommand(HMENU holder, UINT id, std::unordered_set<UINT_PTR> &seen, ItemRef *out)
{
    // A menu already visited counts as not found, which ends the recursion when pop-ups form a
    // loop.
    if (!seen.insert(Key(holder)).second) return false;
    Menu *m = FindMenuLocked(holder);
    if (!m) return false;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem &item = m->items[i];
        if (!item.IsPopup() && !item.IsSeparator() && item.id == id) {
            *out = ItemRef{holder, m, i};
            return true;
        }
    }
    // Pop-ups are entered only after all of this menu's own items failed, so an id present in both
    // is found here first.
    for (const MenuItem &item : m->items)
        if (item.IsPopup() && LocateByCommand(item.submenu, id, seen, out)) return true;
    return false;
}

void Collect(HMENU menu, std::unordered_set<UINT_PTR> &seen)
{
    if (!seen.insert(Key(menu)).second) return;
    Menu *m = FindMenuLocked(menu);
    if (!m) return;
    for (const MenuItem &item : m->items)
        if (item.IsPopup()) Collect(item.submenu, seen);
}

} // namespace

std::mutex &MenuLock() { return TheTable().lock; }

Menu *FindMenuLocked(HMENU menu)
{
    auto &menus = TheTable().menus;
    auto it = menus.find(Key(menu));
    return it == menus.end() ? nullptr : it->second.get();
}

HMENU NewMenuLocked(bool popup)
{
    Table &t = TheTable();
    UINT_PTR key = t.next;
    // Handles are plain numbers, 0x00C10000, then 0x00C10004 and so on, never addresses to follow.
    t.next += 4;
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    t.menus.emplace(key, std::move(menu));
    return reinterpret_cast<HMENU>(key);
}

void DestroyMenuLocked(HMENU menu)
{
    std::unordered_set<UINT_PTR> all;
    // All keys are gathered before the first erase, because the walk reads items of menus that the
    // erase frees. Keys of menus already gone erase nothing.
    Collect(menu, all);
    for (UINT_PTR key : all) TheTable().menus.erase(key);
}

bool LocateLocked(HMENU menu, UINT item, bool byPosition, ItemRef *out)
{
    Menu *m = FindMenuLocked(menu);
    if (!m) return false;
    if (byPosition) {
        if (item >= m->items.size()) return false;
        *out = ItemRef{menu, m, item};
        return true;
    }
    std::unordered_set<UINT_PTR> seen;
    return LocateByCommand(menu, item, seen, out);
}

std::vector<MenuItem> SnapshotMenu(HMENU menu)
{
    // Takes the lock itself, so a caller already holding it would deadlock.
    std::lock_guard lock(MenuLock());
    Menu *m = FindMenuLocked(menu);
    return m ? m->items : std::vector<MenuItem>{};
}

} // namespace handset::ui
