// The program's stand-ins for handset calls the layer lacks (see the header).
#include "camera/app/pending_platform.h"

#if CAMDECK_PENDING_SHGETSPECIALFOLDERPATH
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create)
{
    (void)owner;
    if (path == nullptr || folder != CSIDL_PERSONAL)
        HANDSET_UNSUPPORTED("SHGetSpecialFolderPath", "CSIDL_PERSONAL", ERROR_INVALID_PARAMETER, FALSE);
    // No length is passed: the caller's buffer must hold at least 14 characters, the end mark
    // included.
    lstrcpyW(path, u"\\My Documents");
    // The folder's creation is not checked, so TRUE means the path was given, not that the folder
    // exists.
    if (create && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(path, nullptr);
    return TRUE;
}
#endif

#if CAMDECK_PENDING_GETSYSTEMDEFAULTLANGID
LANGID GetSystemDefaultLangID() { return 0x0409; }
#endif

#if CAMDECK_PENDING_LOADICONW
HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    (void)instance;
    (void)name;
    // Gives a caller that asks GetLastError a reason for the NULL.
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}
#endif
