// The menu calls: making, editing and reading HMENU objects.
#include <algorithm>

#include "menu_table.h"

using namespace handset::ui;

namespace {

constexpr UINT kItemMarks = MF_GRAYED | MF_DISABLED | MF_CHECKED;

// Sets the last error and returns false, so a BOOL call can return it directly. Calls with another
// failure value, such as -1 or NULL, call it for the error alone and then return their own.
bool BadMenu()
{
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
}

bool NoItem()
{
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
}

// The flag word an item reports: state, type, MF_POPUP with the submenu's
// item count in the high byte.
UINT ItemFlagsLocked(const MenuItem &item)
{
    UINT flags = (item.state & kItemMarks) | (item.type & (MFT_SEPARATOR | MFT_RADIOCHECK));
    if (item.IsPopup()) {
        // The count is capped at 0xFF so that it stays within its byte. A grayed pop-up with 3
        // items reports MF_GRAYED 0x0001, MF_POPUP 0x0010 and 0x0300, together 0x0311. If the
        // submenu's handle is no longer in the table, the count stays 0.
        flags |= MF_POPUP;
        if (Menu *sub = FindMenuLocked(item.submenu))
            flags |= static_cast<UINT>(std::min<std::size_t>(sub->items.size(), 0xFF)) << 8;
    }
    return flags;
}

} // namespace

HMENU CreatePopupMenu()
{
    std::lock_guard lock(MenuLock());
    return NewMenuLocked(true);
}

HMENU CreateMenu()
{
    std::lock_guard lock(MenuLock());
    return NewMenuLocked(false);
}

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard lock(MenuLock());
    if (!FindMenuLocked(menu)) return BadMenu();
    DestroyMenuLocked(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    std::lock_guard lock(MenuLock());
    return FindMenuLocked(menu) ? TRUE : FALSE;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard lock(MenuLock());
    Menu *m = FindMenuLocked(menu);
    if (!m) {
        BadMenu();
        return nullptr;
    }
    // A position out of range gives NULL without touching the last error, and so does a command
    // item, whose submenu is null. Only a bad menu handle sets an error.
    if (position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
    return m->items[static_cast<std::size_t>(position)].submenu;
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard lock(MenuLock());
    Menu *m = FindMenuLocked(menu);
    if (!m) {
        BadMenu();
        return -1;
    }
    return static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard lock(MenuLock());
    Menu *m = FindMenuLocked(menu);
    if (!m) {
        BadMenu();
        return static_cast<UINT>(-1);
    }
    if (position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
    const MenuItem &item = m->items[static_cast<std::size_t>(position)];
    // A pop-up has no command id, so it answers -1 just as a bad position does; GetMenuItemInfoW
    // reports 0 for it instead.
    return item.IsPopup() ? static_cast<UINT>(-1) : item.id;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text)
{
    // MF_STRING and MF_ENABLED are 0, so they pass this mask unseen: an item with neither
    // MF_SEPARATOR nor MF_POPUP is a text item.
    constexpr UINT kHonoured = MF_BYPOSITION | MF_SEPARATOR | MF_POPUP | kItemMarks;
    if (flags & ~kHonoured)
        HANDSET_UNSUPPORTED("InsertMenuW", "flags beyond MF_BYPOSITION, MF_STRING, MF_SEPARATOR, MF_POPUP and marks",
                            ERROR_INVALID_FLAGS, FALSE);
    if ((flags & MF_SEPARATOR) && (flags & MF_POPUP))
        HANDSET_UNSUPPORTED("InsertMenuW", "a separator that is a pop-up", ERROR_INVALID_FLAGS, FALSE);
    std::lock_guard lock(MenuLock());
    Menu *target = FindMenuLocked(menu);
    if (!target) return BadMenu();
    MenuItem added;
    added.state = flags & kItemMarks;
    if (flags & MF_SEPARATOR) {
        added.type = MFT_SEPARATOR;
    } else {
        if (text) added.text = text;
        if (flags & MF_POPUP) {
            auto sub = reinterpret_cast<HMENU>(item);
            // The submenu must be live and may not be the menu itself. Longer loops through other
            // menus are not refused here; the searches and DestroyMenuLocked cope with them by
            // visiting each menu once. The item stores just the handle, so the submenu is shared,
            // not copied.
            if (!FindMenuLocked(sub) || sub == menu) return BadMenu();
            added.submenu = sub;
        } else {
            added.id = static_cast<UINT>(item);
        }
    }
    std::size_t at;
    if (flags & MF_BYPOSITION) {
        at = std::min<std::size_t>(position, target->items.size());  // -1 and past the end append
    } else {
        ItemRef ref;
        if (!LocateLocked(menu, position, false, &ref)) return NoItem();
        // A command id may be found in a pop-up further down, so the insertion moves to the menu
        // that holds it. The new item lands in front of the one found there, not in the menu the
        // caller passed.
        target = ref.menu;
        at = ref.index;
    }
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(added));
    return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text)
{
    if (flags & MF_BYPOSITION)
        HANDSET_UNSUPPORTED("AppendMenuW", "MF_BYPOSITION", ERROR_INVALID_FLAGS, FALSE);
    // Position -1 is the largest UINT, which InsertMenuW clamps to the item count, so the item
    // goes last. The lock is left to InsertMenuW, because taking this non-recursive mutex twice on
    // one thread would deadlock.
    return InsertMenuW(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, item, text);
}

namespace {

// Shared by RemoveMenu and DeleteMenu, which differ in the pop-up's fate: RemoveMenu leaves the
// submenu alive for the caller to reuse or destroy, DeleteMenu destroys it with everything below
// it.
BOOL Remove(const char *call, HMENU menu, UINT position, UINT flags, bool destroySubmenu)
{
    if (flags & ~MF_BYPOSITION) HANDSET_UNSUPPORTED(call, "flags beyond MF_BYPOSITION", ERROR_INVALID_FLAGS, FALSE);
    std::lock_guard lock(MenuLock());
    if (!FindMenuLocked(menu)) return BadMenu();
    ItemRef ref;
    if (!LocateLocked(menu, position, (flags & MF_BYPOSITION) != 0, &ref)) return NoItem();
    // The handle is read before the erase, after which the index names the next item or none. The
    // erase in turn comes before the destruction, which could free the very menu that holds the
    // item if the submenu leads back to it.
    HMENU sub = ref.Item().submenu;
    ref.menu->items.erase(ref.menu->items.begin() + static_cast<std::ptrdiff_t>(ref.index));
    if (destroySubmenu && sub) DestroyMenuLocked(sub);
    return TRUE;
}

} // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove("RemoveMenu", menu, position, flags, false); }

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove("DeleteMenu", menu, position, flags, true); }

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    if (flags & ~MF_BYPOSITION)
        HANDSET_UNSUPPORTED("GetMenuState", "flags beyond MF_BYPOSITION", ERROR_INVALID_FLAGS, static_cast<UINT>(-1));
    std::lock_guard lock(MenuLock());
    if (!FindMenuLocked(menu)) {
        BadMenu();
        return static_cast<UINT>(-1);
    }
    ItemRef ref;
    if (!LocateLocked(menu, id, (flags & MF_BYPOSITION) != 0, &ref)) {
        NoItem();
        return static_cast<UINT>(-1);
    }
    return ItemFlagsLocked(ref.Item());
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    if (!info || (info->cbSize != sizeof(MENUITEMINFOW) && info->cbSize != MENUITEMINFO_SIZE32))
        HANDSET_UNSUPPORTED("GetMenuItemInfoW", "a record of the native or the 32-bit size", ERROR_INVALID_PARAMETER,
                            FALSE);
    constexpr UINT kHonoured = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_TYPE;
    if (info->fMask & ~kHonoured)
        HANDSET_UNSUPPORTED("GetMenuItemInfoW", "masks beyond MIIM_ID, MIIM_STATE, MIIM_SUBMENU, MIIM_TYPE",
                            ERROR_INVALID_FLAGS, FALSE);
    std::lock_guard lock(MenuLock());
    if (!FindMenuLocked(menu)) return BadMenu();
    ItemRef ref;
    if (!LocateLocked(menu, item, byPosition != FALSE, &ref)) return NoItem();
    const MenuItem &found = ref.Item();
    if (info->fMask & MIIM_ID) info->wID = found.IsPopup() ? 0 : found.id;
    if (info->fMask & MIIM_STATE) info->fState = found.state & (MFS_GRAYED | MFS_CHECKED);
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = found.submenu;
    if (info->fMask & MIIM_TYPE) {
        info->fType = found.type & (MFT_SEPARATOR | MFT_RADIOCHECK);
        UINT length = found.IsSeparator() ? 0 : static_cast<UINT>(found.text.size());
        // Without a buffer, cch receives the full length, not counting the terminator, so a caller
        // can size its buffer as cch + 1 and ask again. A separator reports length 0.
        if (!info->dwTypeData || info->cch == 0) {
            info->cch = length;
        } else {
            // One place is kept for the terminator, and cch - 1 cannot wrap because 0 was handled
            // above. A text of 5 characters with cch 4 yields 3 characters and a zero, and cch
            // becomes 3.
            UINT copied = std::min(length, info->cch - 1);
            std::copy_n(found.text.data(), copied, info->dwTypeData);
            info->dwTypeData[copied] = 0;
            info->cch = copied;
        }
    }
    return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check)
{
    if (check & ~(MF_BYPOSITION | MF_CHECKED))
        HANDSET_UNSUPPORTED("CheckMenuItem", "flags beyond MF_BYPOSITION and MF_CHECKED", ERROR_INVALID_FLAGS,
                            static_cast<DWORD>(-1));
    std::lock_guard lock(MenuLock());
    ItemRef ref;
    if (!LocateLocked(menu, id, (check & MF_BYPOSITION) != 0, &ref)) {
        // LocateLocked fails alike for a dead menu and a missing item, so a second lookup picks
        // the right last error.
        FindMenuLocked(menu) ? NoItem() : BadMenu();
        return static_cast<DWORD>(-1);
    }
    MenuItem &item = ref.Item();
    // Success returns 0 or MF_CHECKED, the mark before the change, which keeps it distinct from
    // the -1 of a failure.
    DWORD previous = item.state & MF_CHECKED;
    item.state = (item.state & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    if (flags != MF_BYCOMMAND) HANDSET_UNSUPPORTED("CheckMenuRadioItem", "MF_BYCOMMAND only", ERROR_INVALID_FLAGS, FALSE);
    std::lock_guard lock(MenuLock());
    if (!FindMenuLocked(menu)) return BadMenu();
    ItemRef ref;
    // The item to check is located before anything changes, so a missing id leaves the old marks
    // alone. It also decides which menu is treated: only items beside it are cleared, not those in
    // other levels. With first 10, last 12 and check 11, the marks of 10, 11 and 12 go and 11 is
    // then marked again.
    if (!LocateLocked(menu, check, false, &ref)) return NoItem();
    for (MenuItem &item : ref.menu->items) {
        if (item.IsPopup() || item.IsSeparator() || item.id < first || item.id > last) continue;
        item.state &= ~MF_CHECKED;
        item.type &= ~MFT_RADIOCHECK;
    }
    // The reference is still good here, since the loop changes items in place and never resizes
    // the vector.
    MenuItem &checked = ref.Item();
    checked.state |= MF_CHECKED;
    checked.type |= MFT_RADIOCHECK;
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable)
{
    if (enable & ~(MF_BYPOSITION | MF_GRAYED | MF_DISABLED))
        HANDSET_UNSUPPORTED("EnableMenuItem", "flags beyond MF_BYPOSITION, MF_ENABLED, MF_GRAYED, MF_DISABLED",
                            ERROR_INVALID_FLAGS, -1);
    std::lock_guard lock(MenuLock());
    ItemRef ref;
    if (!LocateLocked(menu, id, (enable & MF_BYPOSITION) != 0, &ref)) {
        FindMenuLocked(menu) ? NoItem() : BadMenu();
        return -1;
    }
    MenuItem &item = ref.Item();
    BOOL previous = static_cast<BOOL>(item.state & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so MF_ENABLED, which is 0, clears graying and disabling at
    // once, while a check mark survives.
    item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}
