/*
 * Finds an unused numbered name by probing the folder for one candidate after another, starting at
 * the caller's counter and wrapping to 1. No file is created, and the counter keeps the number
 * found rather than the next one, so a following call starts there and moves on once that file
 * exists.
 */
#include "camera/app/file_names.h"

#include "foundation/path_names.h"
#include "handset/handset.h"

namespace {

// The order must match the EXT_ indexes.
constexpr const WCHAR *kExtensions[EXT_COUNT] = {u".bmp", u".jpg", u".gif", u".avi", u".mp4", u".3gp"};

// The longest path a name is probed at, without the NUL.
constexpr int kLongestPath = MAX_PATH - 1;

} // namespace

LPCWSTR FileExtension(int extension)
{
    return extension >= 0 && extension < EXT_COUNT ? kExtensions[extension] : nullptr;
}

BOOL MakeUniqueFileName(CWideString &name, LPCWSTR folder, LPCWSTR prefix, int extension, DWORD *counter,
                        int digits)
{
    name.Empty();
    LPCWSTR ext = FileExtension(extension);
    // Nine digits is the most whose limit, 1000000000, still fits the DWORD and the int cast
    // below.
    if (ext == nullptr || digits < 1 || digits > 9) return FALSE;
    DWORD limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;

    CWideString folderPart(folder);
    folderPart += u'\\';
    CWideString namePart;
    if (prefix != nullptr && prefix[0] != 0) {
        namePart = prefix;
        namePart += u'_';
    }
    // Every name of the search has the same length.
    if (folderPart.GetLength() + namePart.GetLength() + digits + lstrlenW(ext) > kLongestPath) return FALSE;

    WCHAR numberFormat[8];
    // Five digits build the format "%.5d", which turns 42 into 00042.
    wnsprintfW(numberFormat, 8, u"%%.%dd", digits);
    auto isFree = [&](DWORD n) {
        WCHAR number[16];
        wnsprintfW(number, 16, numberFormat, static_cast<int>(n));
        CWideString candidate = namePart + number + ext;
        if (GetFindData(folderPart + candidate, nullptr)) return false;
        name = candidate;
        return true;
    };

    DWORD start = *counter;
    for (DWORD n = start; n < limit; ++n) {
        if (isFree(n)) {
            *counter = n;
            return TRUE;
        }
    }
    *counter = 1;
    // Stops before start, so no number is probed twice; a start at or beyond the limit skips the
    // first loop and searches everything here.
    for (DWORD n = 1; n < start && n < limit; ++n) {
        if (isFree(n)) {
            *counter = n;
            return TRUE;
        }
    }
    return FALSE;
}
