// Shell services: the personal folder, change notifications for files and
// storage cards, the provisioning call of the home screen and the storage-card
// enumeration. (The soft-key bar calls are in menus.h.)
#pragma once

#include <cstddef>

#include "handset/fs.h"
#include "handset/types.h"

// ---- Special folders --------------------------------------------------------

#define CSIDL_PERSONAL 0x0005

// CSIDL_PERSONAL only: writes "\My Documents" into path (MAX_PATH characters),
// making the folder first when create is TRUE. owner may be NULL.
HANDSET_API BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);

// ---- Change notifications ---------------------------------------------------

#define SHCNE_RENAMEITEM 0x00000001L
#define SHCNE_CREATE 0x00000002L
#define SHCNE_DELETE 0x00000004L
#define SHCNE_MKDIR 0x00000008L
#define SHCNE_RMDIR 0x00000010L
#define SHCNE_MEDIAINSERTED 0x00000020L
#define SHCNE_MEDIAREMOVED 0x00000040L
#define SHCNE_DRIVEREMOVED 0x00000080L
#define SHCNE_DRIVEADD 0x00000100L
#define SHCNE_NETSHARE 0x00000200L
#define SHCNE_NETUNSHARE 0x00000400L
#define SHCNE_ATTRIBUTES 0x00000800L
#define SHCNE_UPDATEDIR 0x00001000L
#define SHCNE_UPDATEITEM 0x00002000L
#define SHCNE_SERVERDISCONNECT 0x00004000L
#define SHCNE_UPDATEIMAGE 0x00008000L
#define SHCNE_DRIVEADDGUI 0x00010000L
#define SHCNE_RENAMEFOLDER 0x00020000L
#define SHCNE_FREESPACE 0x00040000L
#define SHCNE_ALLEVENTS 0x7FFFFFFFL

// dwItem1 and dwItem2 are handset path strings.
#define SHCNF_PATH 0x0001u

// Posted to a registered window: wParam 0, lParam a FILECHANGENOTIFY * that
// the receiver frees with SHChangeNotifyFree.
#define WM_FILECHANGEINFO 0x8101u

struct SHCHANGENOTIFYENTRY {
    DWORD dwEventMask;
    LPWSTR pszWatchDir; // NULL: every folder
    BOOL fRecursive;
};

// Lives in memory only, so the items are native pointers.
struct FILECHANGEINFO {
    DWORD cbSize;
    LONG wEventId;
    ULONG uFlags;
    DWORD_PTR dwItem1;    // LPCWSTR: the item (the old name of a rename)
    DWORD_PTR dwItem2;    // LPCWSTR: the new name of a rename, else 0
    DWORD dwAttributes;   // of the item after the change (0 when it is gone)
    FILETIME ftModified;  // its last write time
    ULONG nFileSize;      // its size (low 32 bits)
};
static_assert(offsetof(FILECHANGEINFO, dwItem1) == 16 && offsetof(FILECHANGEINFO, dwAttributes) == 32);
static_assert(offsetof(FILECHANGEINFO, ftModified) == 36 && sizeof(FILECHANGEINFO) == 48);

struct FILECHANGENOTIFY {
    DWORD dwRefCount;
    FILECHANGEINFO fci;
};

// The window gets an event when event & dwEventMask is not 0 and an item lies
// in pszWatchDir (below it too with fRecursive; NULL: anywhere). Events come
// from the file calls of every program of the device and from the storage
// card going in or out. A second registration of one window replaces the
// first. The registration ends with SHChangeNotifyDeregister or the window.
HANDSET_API BOOL SHChangeNotifyRegister(HWND window, SHCHANGENOTIFYENTRY *entry);
// FALSE with ERROR_INVALID_PARAMETER when the window has no registration.
HANDSET_API BOOL SHChangeNotifyDeregister(HWND window);
// Frees the lParam of a WM_FILECHANGEINFO (NULL does nothing).
HANDSET_API void SHChangeNotifyFree(FILECHANGENOTIFY *notification);

// ---- Provisioning -----------------------------------------------------------

#define CFGFLAG_PROCESS 0x0001u
#define CFGFLAG_METADATA 0x0002u

// CFGFLAG_PROCESS with a wap-provisioningdoc whose characteristic elements
// name registry keys ("HKCU\ControlPanel\Home", nested in any others) and whose
// parm elements are written there as REG_SZ values. Parsed strictly; on S_OK
// *result is a copy of the document from new[] (the caller frees it with
// delete[]). Any other document writes nothing and fails with E_INVALIDARG.
HANDSET_API HRESULT DMProcessConfigXML(LPCWSTR document, DWORD flags, LPWSTR *result);

// ---- Storage cards ----------------------------------------------------------

// One entry per storage card of the device ("Storage Card" while it is in):
// cFileName its folder, attributes FILE_ATTRIBUTE_DIRECTORY |
// FILE_ATTRIBUTE_TEMPORARY. No card: INVALID_HANDLE_VALUE with
// ERROR_NO_MORE_FILES. The search is closed with FindClose.
HANDSET_API HANDLE FindFirstFlashCard(LPWIN32_FIND_DATAW findData);
HANDSET_API BOOL FindNextFlashCard(HANDLE search, LPWIN32_FIND_DATAW findData);
