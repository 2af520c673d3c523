// Modal dialogs from templates, the dialog manager's key routing and the
// controls the dialogs use: static, edit, check box, list box (plain and as a
// spinner with its up-down control), list view, tree view and image lists.
// Each call and control says in one line which subset it honours; anything
// else fails loudly.
#pragma once

#include "handset/gdi.h"
#include "handset/types.h"
#include "handset/user.h"

using DLGPROC = INT_PTR(CALLBACK *)(HWND, UINT, WPARAM, LPARAM);

// ---- Dialog templates (RT_DIALOG), as stored: packed, little-endian ----
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18);
using LPCDLGTEMPLATE = const DLGTEMPLATE *;
using LPCDLGTEMPLATEW = LPCDLGTEMPLATE;

// Dialog styles.
#define DS_ABSALIGN 0x01u
#define DS_SYSMODAL 0x02u
#define DS_3DLOOK 0x04u
#define DS_FIXEDSYS 0x08u
#define DS_NOFAILCREATE 0x10u
#define DS_LOCALEDIT 0x20u
#define DS_SETFONT 0x40u
#define DS_MODALFRAME 0x80u
#define DS_NOIDLEMSG 0x100u
#define DS_SETFOREGROUND 0x200u
#define DS_CONTROL 0x400u
#define DS_CENTER 0x800u
#define DS_CENTERMOUSE 0x1000u

// Template classes given by atom.
#define DLG_CLASS_BUTTON 0x0080
#define DLG_CLASS_EDIT 0x0081
#define DLG_CLASS_STATIC 0x0082
#define DLG_CLASS_LISTBOX 0x0083

// Window longs of dialogs through SetWindowLongW / GetWindowLongW
// (pointer-sized; each index is its own slot).
#define DWL_MSGRESULT 0
#define DWL_USER 8

// The dialog manager's messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Keeps the dialog in the work area (and its focus control visible).
#define DM_REPOSITION (WM_USER + 2)

// WM_GETDLGCODE answers.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Modal: the EndDialog value, or -1 when the template is bad or the dialog
// cannot be made. The template: DLGTEMPLATE with DS_SETFONT (or none), menu 0,
// class 0, its items on 4-byte boundaries with atom or named classes.
HANDSET_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                            DLGPROC procedure, LPARAM param);
// RT_DIALOG by id or name from the instance.
HANDSET_API INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC procedure,
                                    LPARAM param);
// A dialog of this program, also inside WM_INITDIALOG (it then never shows);
// one of the platform's message boxes ends with its cancel answer.
HANDSET_API BOOL EndDialog(HWND dialog, INT_PTR result);
HANDSET_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
// At most maxCount characters with the terminator; 0 and an empty buffer for
// a missing control.
HANDSET_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
HANDSET_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Check boxes: BST_CHECKED or BST_UNCHECKED.
HANDSET_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
HANDSET_API UINT IsDlgButtonChecked(HWND dialog, int id);

// ---- Full-screen dialogs ----
#define SHIDIM_FLAGS 0x0001u
#define SHIDIF_DONEBUTTON 0x0001u
#define SHIDIF_SIZEDLG 0x0002u
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004u
#define SHIDIF_SIPDOWN 0x0008u
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010u

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO *;
// SHIDIM_FLAGS with SHIDIF_SIZEDLGFULLSCREEN: the dialog covers the work area.
HANDSET_API BOOL SHInitDialog(PSHINITDLGINFO info);

// ---- Notifications ----
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR *;

// ---- Static ("static") ----
// SS_LEFT, SS_CENTER, SS_RIGHT (SS_NOPREFIX accepted): WM_SETTEXT, WM_GETTEXT,
// WM_SETFONT(font, redraw), WM_GETFONT.
#define WC_STATICW u"static"
#define SS_LEFT 0x00000000u
#define SS_CENTER 0x00000001u
#define SS_RIGHT 0x00000002u
#define SS_NOPREFIX 0x00000080u

// ---- Edit ("edit"), one line ----
// ES_LEFT, ES_AUTOHSCROLL: WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH,
// EM_LIMITTEXT, EM_SETSEL, EM_GETSEL, WM_CHAR (printable characters and 8),
// left and right, WM_GETDLGCODE; EN_CHANGE.
#define WC_EDITW u"edit"
#define ES_LEFT 0x0000u
#define ES_AUTOHSCROLL 0x0080u
#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_LIMITTEXT 0x00C5u
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EN_CHANGE 0x0300u

// ---- Check box ("button", BS_AUTOCHECKBOX) ----
// BM_GETCHECK, BM_SETCHECK (no notification); action toggles it when it has
// the focus and sends BN_CLICKED.
#define WC_BUTTONW u"button"
#define BS_AUTOCHECKBOX 0x00000003u
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BST_UNCHECKED 0x0000u
#define BST_CHECKED 0x0001u
#define BN_CLICKED 0

// ---- List box ("listbox", LBS_NOTIFY) ----
// LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
// LB_GETCOUNT, LB_SETCURSEL, LB_GETCURSEL, LB_SETITEMDATA, LB_GETITEMDATA,
// LB_GETTEXT, LB_GETTEXTLEN; LBN_SELCHANGE only on keys, LBN_SETFOCUS,
// LBN_KILLFOCUS. Followed by an up-down control that buddies it, it is a
// spinner: one line with arrows, left and right change the selection.
#define WC_LISTBOXW u"listbox"
#define LBS_NOTIFY 0x0001u
#define LBS_NOINTEGRALHEIGHT 0x0100u
#define LB_ADDSTRING 0x0180u
#define LB_INSERTSTRING 0x0181u
#define LB_DELETESTRING 0x0182u
#define LB_RESETCONTENT 0x0184u
#define LB_SETCURSEL 0x0186u
#define LB_GETCURSEL 0x0188u
#define LB_GETTEXT 0x0189u
#define LB_GETTEXTLEN 0x018Au
#define LB_GETCOUNT 0x018Bu
#define LB_GETITEMDATA 0x0199u
#define LB_SETITEMDATA 0x019Au
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- Up-down ("msctls_updown32") ----
// UDS_AUTOBUDDY (the control before it in the template), UDS_HORZ,
// UDS_ALIGNRIGHT, UDS_ARROWKEYS, UDS_WRAP, UDS_SETBUDDYINT ignored: it
// buddies a list box and makes it a spinner.
#define UPDOWN_CLASSW u"msctls_updown32"
#define UDS_WRAP 0x0001u
#define UDS_SETBUDDYINT 0x0002u
#define UDS_ALIGNRIGHT 0x0004u
#define UDS_ALIGNLEFT 0x0008u
#define UDS_AUTOBUDDY 0x0010u
#define UDS_ARROWKEYS 0x0020u
#define UDS_HORZ 0x0040u
#define UDS_NOTHOUSANDS 0x0080u
#define UDN_FIRST (0u - 721u)
// The spinner asks its dialog before the selection moves (NMUPDOWN); a
// non-zero answer vetoes the change.
#define UDN_SPINCHANGING (UDN_FIRST - 2u)

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};
using LPNMUPDOWN = NMUPDOWN *;

// ---- List view ("SysListView32", LVS_REPORT, one column) ----
// LVM_INSERTCOLUMNW (LVCF_WIDTH), LVM_INSERTITEMW (LVIF_TEXT),
// LVM_GETITEMCOUNT, LVM_SETITEMSTATE / LVM_GETITEMSTATE (LVIS_FOCUSED,
// LVIS_SELECTED), LVM_GETNEXTITEM (-1, LVNI_SELECTED), LVM_GET/
// SETEXTENDEDLISTVIEWSTYLE (LVS_EX_FULLROWSELECT), LVM_SETCALLBACKMASK,
// WM_SETFONT, WM_GETFONT; LVN_KEYDOWN before every key down.
#define WC_LISTVIEWW u"SysListView32"
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_NOSCROLL 0x2000u
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVS_NOSORTHEADER 0x8000u
#define LVS_EX_FULLROWSELECT 0x00000020u

#define LVM_FIRST 0x1000u
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)

#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u

#define LVN_FIRST (0u - 100u)
#define LVN_KEYDOWN (LVN_FIRST - 55u)

struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LVITEM = LVITEMW;
using LPLVITEMW = LVITEMW *;

struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};
using LVCOLUMN = LVCOLUMNW;

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
using LPNMLVKEYDOWN = NMLVKEYDOWN *;

// ---- Image lists ----
struct _IMAGELIST;
using HIMAGELIST = _IMAGELIST *;
#define IMAGE_BITMAP 0u
#define LR_DEFAULTCOLOR 0x0000u
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u
// A BITMAP resource (by id) cut into images width pixels wide; grow 0; mask
// colour: those pixels are transparent (CLR_NONE: none); IMAGE_BITMAP; no
// flags. Reference-counted: a tree view holds it while it is set there.
HANDSET_API HIMAGELIST ImageList_LoadImage(HINSTANCE instance, LPCWSTR bitmap, int width, int grow, COLORREF mask,
                                           UINT type, UINT flags);
// Drops the caller's reference; the images go with the last one.
HANDSET_API BOOL ImageList_Destroy(HIMAGELIST list);
HANDSET_API int ImageList_GetImageCount(HIMAGELIST list);

// ---- Tree view ("SysTreeView32") ----
// TVM_INSERTITEMW, TVM_SETITEMW, TVM_GETITEMW, TVM_GETNEXTITEM, TVM_EXPAND,
// TVM_SELECTITEM, TVM_DELETEITEM, TVM_SETIMAGELIST (TVSIL_NORMAL);
// TVN_ITEMEXPANDINGW on the first TVM_EXPAND of an item and on every expand
// or collapse from the keyboard.
#define WC_TREEVIEWW u"SysTreeView32"
#define TVS_HASBUTTONS 0x0001u
#define TVS_HASLINES 0x0002u
#define TVS_LINESATROOT 0x0004u
#define TVS_SHOWSELALWAYS 0x0020u

struct _TREEITEM;
using HTREEITEM = _TREEITEM *;
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))

#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u
#define TVIS_SELECTED 0x0002u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u
#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVE_TOGGLE 0x0003u
#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_CARET 0x0009u
#define TVSIL_NORMAL 0

#define TV_FIRST 0x1100u
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)

#define TVN_FIRST (0u - 400u)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54u)

struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
using TVITEM = TVITEMW;
using LPTVITEMW = TVITEMW *;

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMW item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTW;

struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW *;
using NMTREEVIEW = NMTREEVIEWW;
