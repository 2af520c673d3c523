#include "foundation/show_error.h"

#include <cstdarg>

#include "foundation/error_ids.h"
#include "foundation/module_object.h"
#include "foundation/yx_exception.h"
#include "handset/module.h"
#include "handset/text.h"
#include "handset/user.h"

namespace {

constexpr int kBoxChars = 1024;   // the whole text, the NUL included
constexpr int kPartChars = 256;   // each loaded string: at most 255 characters

// Appends a line feed and part, cut at the end of the box text.
void AppendLine(WCHAR *box, const WCHAR *part)
{
    size_t length = wcslen(box);
    wnsprintfW(box + length, kBoxChars - static_cast<int>(length), u"\n%s", part);
}

UINT BoxType(UINT type)
{
    if (type == 0)
        return MB_ICONEXCLAMATION | MB_OK;
    // Abort, retry, ignore has no place on the handset's soft keys.
    if ((type & MB_TYPEMASK) == MB_ABORTRETRYIGNORE)
        return (type & ~MB_TYPEMASK) | MB_RETRYCANCEL;
    return type;
}

} // namespace

int ShowErrorMessage(HWND hwnd, UINT textId, UINT detailId, UINT mbType, DWORD code1, DWORD code2,
                     DWORD code3, CYxException *ex, ...)
{
    HWND owner = hwnd;
    if (owner == nullptr || !IsWindow(owner))
        owner = GetActiveWindow();

    HINSTANCE resources = GetModuleResourceInstance();
    WCHAR format[kBoxChars] = {};
    if (LoadStringW(resources, textId, format, kPartChars) == 0)
        LoadStringW(resources, IDS_ERR_UNKNOWN, format, kPartChars);
    if (detailId != 0) {
        WCHAR detail[kPartChars];
        if (LoadStringW(resources, detailId, detail, kPartChars) > 0)
            AppendLine(format, detail);
    }

    WCHAR box[kBoxChars] = {};
    va_list args;
    va_start(args, ex);
    wvnsprintfW(box, kBoxChars, format, args);
    va_end(args);

    if (code1 != 0) {
        size_t length = wcslen(box);
        wnsprintfW(box + length, kBoxChars - static_cast<int>(length), u"\n%lu:%lu:%lu", code1, code2, code3);
    }
    if (ex) {
        WCHAR exText[kPartChars];
        if (ex->GetErrorMessage(exText, kPartChars, nullptr))
            AppendLine(box, exText);
    }
    return MessageBoxW(owner, box, g_module.caption, BoxType(mbType));
}
