// Menus and the soft-key bar: HMENU objects (from menu templates or built by
// calls), the bar built from a menu-bar resource over the soft-key area, its
// pop-up menus, and the Back key's override. Each call says in one line which
// subset it honours; anything else fails loudly.
#pragma once

#include "handset/types.h"
#include "handset/user.h"

// ---- Menu item flags (InsertMenuW, AppendMenuW, GetMenuState, templates) ----
#define MF_INSERT 0x00000000u
#define MF_CHANGE 0x00000080u
#define MF_APPEND 0x00000100u
#define MF_DELETE 0x00000200u
#define MF_REMOVE 0x00001000u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_UNCHECKED 0x00000000u
#define MF_CHECKED 0x00000008u
#define MF_USECHECKBITMAPS 0x00000200u
#define MF_STRING 0x00000000u
#define MF_BITMAP 0x00000004u
#define MF_OWNERDRAW 0x00000100u
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_UNHILITE 0x00000000u
#define MF_HILITE 0x00000080u
#define MF_DEFAULT 0x00001000u
// Marks the last item of a level in a menu template.
#define MF_END 0x00000080u

#define MFT_STRING MF_STRING
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RADIOCHECK 0x00000200u
#define MFS_GRAYED 0x00000003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED

#define MIIM_STATE 0x00000001u
#define MIIM_ID 0x00000002u
#define MIIM_SUBMENU 0x00000004u
#define MIIM_CHECKMARKS 0x00000008u
#define MIIM_TYPE 0x00000010u
#define MIIM_DATA 0x00000020u

struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
};
using LPMENUITEMINFOW = MENUITEMINFOW *;
using MENUITEMINFO = MENUITEMINFOW;
// The record's size as 32-bit callers pass it.
#define MENUITEMINFO_SIZE32 44u

// Menu templates (RT_MENU): this header, then the items.
struct MENUITEMTEMPLATEHEADER {
    WORD versionNumber;
    WORD offset;
};
static_assert(sizeof(MENUITEMTEMPLATEHEADER) == 4);

// ---- Menus ----
// A pop-up menu / a menu bar's top level: empty.
HANDSET_API HMENU CreatePopupMenu();
HANDSET_API HMENU CreateMenu();
// RT_MENU by id or name: the platform's menu template (string items, separators,
// pop-ups, MF_GRAYED, MF_DISABLED, MF_CHECKED). NULL when it is missing or bad.
HANDSET_API HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// Destroys the menu and every submenu it holds.
HANDSET_API BOOL DestroyMenu(HMENU menu);
HANDSET_API BOOL IsMenu(HMENU menu);
// The pop-up at that position, else NULL.
HANDSET_API HMENU GetSubMenu(HMENU menu, int position);
// -1 for a bad handle.
HANDSET_API int GetMenuItemCount(HMENU menu);
// The item's id; 0 for a separator; -1 (as UINT) for a pop-up item or a bad position.
HANDSET_API UINT GetMenuItemID(HMENU menu, int position);
// MF_BYPOSITION (0 = top, -1 or past the end appends) or MF_BYCOMMAND (before
// that item, searching submenus); MF_STRING, MF_SEPARATOR, MF_POPUP (item =
// the HMENU), MF_GRAYED.
HANDSET_API BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
// MF_STRING, MF_SEPARATOR, MF_GRAYED, MF_POPUP.
HANDSET_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
// MF_BYPOSITION, or MF_BYCOMMAND searching submenus. RemoveMenu keeps a
// pop-up's submenu alive; DeleteMenu destroys it.
HANDSET_API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
HANDSET_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// MF_BYCOMMAND or MF_BYPOSITION: MF_CHECKED, MF_GRAYED, MF_DISABLED,
// MF_SEPARATOR, MF_POPUP (with the submenu's item count in the high byte),
// MFT_RADIOCHECK; -1 (as UINT) when there is no such item.
HANDSET_API UINT GetMenuState(HMENU menu, UINT id, UINT flags);
// MIIM_ID, MIIM_STATE, MIIM_SUBMENU, MIIM_TYPE (text into dwTypeData, cch
// characters with the terminator; a NULL dwTypeData asks for the length);
// cbSize the native size or MENUITEMINFO_SIZE32.
HANDSET_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
// MF_BYCOMMAND or MF_BYPOSITION with MF_CHECKED or MF_UNCHECKED: the previous
// check (MF_CHECKED or MF_UNCHECKED), -1 (as DWORD) when missing.
HANDSET_API DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
// MF_BYCOMMAND: in the menu holding check, every item with an id from first
// to last loses its mark and check gets the radio mark; FALSE when it is missing.
HANDSET_API BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// MF_BYCOMMAND or MF_BYPOSITION with MF_ENABLED, MF_GRAYED or MF_DISABLED: the
// previous state (MF_GRAYED | MF_DISABLED bits), -1 (as BOOL) when missing.
HANDSET_API BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);

// ---- The soft-key bar ----
// The class of the bar window and of an open menu level.
#define SOFTKEY_BAR_CLASS u"MS_SOFTKEY_CE_1.0"
#define MENU_WINDOW_CLASS u"MNU"

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
};
using PSHMENUBARINFO = SHMENUBARINFO *;
// The record's size as 32-bit callers pass it.
#define SHMENUBARINFO_SIZE32 36u

// Menu-bar resources (RT_RCDATA) and buttons.
#define I_IMAGENONE (-2)
#define NOMENU 0xFFFF
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_GROUP 0x0004
#define TBSTYLE_DROPDOWN 0x0008
#define TBSTYLE_AUTOSIZE 0x0010

#define TBIF_IMAGE 0x00000001u
#define TBIF_TEXT 0x00000002u
#define TBIF_STATE 0x00000004u
#define TBIF_STYLE 0x00000008u
#define TBIF_LPARAM 0x00000010u
#define TBIF_COMMAND 0x00000020u
#define TBIF_SIZE 0x00000040u

struct TBBUTTONINFOW {
    UINT cbSize;
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR lParam;
    LPWSTR pszText;
    int cchText;
};
using LPTBBUTTONINFOW = TBBUTTONINFOW *;
using TBBUTTONINFO = TBBUTTONINFOW;
#define TBBUTTONINFO_SIZE32 32u

// wParam: the button's command id; lParam: TBBUTTONINFOW* (TBIF_STATE with
// TBSTATE_HIDDEN or TBSTATE_ENABLED, TBIF_TEXT). Returns the button's index or -1.
#define TB_SETBUTTONINFOW (WM_USER + 64)
#define TB_SETBUTTONINFO TB_SETBUTTONINFOW

// wParam: VK_TBACK; lParam: MAKELPARAM(mask, flags) of SHMBOF_NODEFAULT and
// SHMBOF_NOTIFY. With NOTIFY the bar posts WM_HOTKEY to its parent on the
// press (lParam MAKELPARAM(0, VK_TBACK)) and on the release (MAKELPARAM(
// MOD_KEYUP, VK_TBACK)); with NODEFAULT the default action does not run.
#define SHCMBM_OVERRIDEKEY (WM_USER + 403)
#define SHMBOF_NODEFAULT 0x00000001u
#define SHMBOF_NOTIFY 0x00000002u

// cbSize 36 or the native size, hwndParent, dwFlags 0, nToolBarId (the bar
// resource), hInstRes; fills hwndMB. FALSE when the bar or its menu is missing.
HANDSET_API BOOL SHCreateMenuBar(SHMENUBARINFO *info);
// The newest bar owned by the window, else NULL.
HANDSET_API HWND SHFindMenuBar(HWND window);
// A bar window: repaints it.
HANDSET_API BOOL DrawMenuBar(HWND bar);
// WM_HOTKEY for VK_TBACK only: the press gives the focus window WM_KEYDOWN
// (VK_BACK) and WM_CHAR(8), the release WM_KEYUP(VK_BACK). TRUE when it was sent.
HANDSET_API BOOL SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);
