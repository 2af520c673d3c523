// SHGetSpecialFolderPath: the personal folder.
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"
#include "handset/shell.h"
#include "handset/text.h"

// CSIDL_PERSONAL only; the owner window is not used.
BOOL SHGetSpecialFolderPath(HWND /*owner*/, LPWSTR path, int folder, BOOL create)
{
    if (folder != CSIDL_PERSONAL)
        HANDSET_UNSUPPORTED("SHGetSpecialFolderPath", "folders other than CSIDL_PERSONAL", ERROR_INVALID_PARAMETER,
                            FALSE);
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    static const WCHAR kPersonal[] = u"\\My Documents";
    path[0] = 0;
    DWORD attributes = GetFileAttributesW(kPersonal);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!create) return FALSE;
        // Another program may make it between the look and the make: a
        // folder that is there now is as good as one made here.
        if (!CreateDirectoryW(kPersonal, nullptr)) {
            DWORD error = GetLastError();
            attributes = GetFileAttributesW(kPersonal);
            if (error != ERROR_ALREADY_EXISTS || attributes == INVALID_FILE_ATTRIBUTES ||
                !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                SetLastError(error);
                return FALSE;
            }
        }
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    wcscpy(path, kPersonal);
    return TRUE;
}
