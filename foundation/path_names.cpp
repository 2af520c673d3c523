/*
 * Cuts, extends and checks path texts by index arithmetic over their characters. The buffer forms
 * hold the cutting logic; each string form goes through IntoString, which sizes the string's
 * buffer, runs the buffer form on it and lets ReleaseBuffer find the new length. Those buffer
 * forms write through CopyBounded, which keeps the size limit and the closing NUL in one place.
 */
#include "foundation/path_names.h"

#include <algorithm>
#include <cstring>

#include "foundation/allocation.h"
#include "foundation/error_ids.h"
#include "foundation/yx_exception.h"
#include "handset/text.h"

namespace {

// Working size of a field, as the handset version had it; longer fields get
// a buffer of their own length.
constexpr size_t kFieldChars = 276;

size_t Length(LPCWSTR text) { return text ? wcslen(text) : 0; }

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/' || c == u':'; }

// Index of the last separator, or -1.
long LastSeparator(LPCWSTR path, size_t length)
{
    // i is one past the character tested, so the unsigned counter stops at 0 instead of wrapping.
    for (size_t i = length; i > 0; --i)
        if (IsSeparator(path[i - 1])) return static_cast<long>(i - 1);
    // Callers add 1 to get the name's start, so -1 becomes index 0 and a path without a separator
    // is all name.
    return -1;
}

// Copies count characters of text into a buffer of size characters: at most
// size - 1 of them and a NUL; size 0 writes nothing.
void CopyBounded(LPWSTR buffer, int size, LPCWSTR text, size_t count)
{
    if (buffer == nullptr || size <= 0) return;
    size_t room = static_cast<size_t>(size) - 1;
    size_t n = std::min(count, room);
    // A NULL path arrives here with a count of 0, and memcpy must not be given NULL. With size 4
    // and count 6, n is 3 and the NUL goes to index 3.
    if (n > 0) std::memcpy(buffer, text, n * sizeof(WCHAR));
    buffer[n] = 0;
}

// The string form: a buffer of the path's length + extra, then the buffer form.
template <class Raw>
void IntoString(CWideString &out, LPCWSTR path, int extra, Raw raw)
{
    // The callers pass an extra of 1 for the NUL, so a whole path of 3 characters fits a size of
    // 4.
    int size = static_cast<int>(Length(path)) + extra;
    WCHAR *buffer = out.GetBuffer(size);
    raw(buffer, size);
    out.ReleaseBuffer(-1);
}

// A working buffer from the module's allocation, freed on every way out.
class ModuleBuffer {
public:
    explicit ModuleBuffer(size_t chars) : block_(static_cast<WCHAR *>(ModuleAllocate(chars * sizeof(WCHAR)))) {}
    ~ModuleBuffer() { ModuleFree(block_); }
    // A copy would free the same block twice.
    ModuleBuffer(const ModuleBuffer &) = delete;
    ModuleBuffer &operator=(const ModuleBuffer &) = delete;
    WCHAR *Get() const { return block_; }

private:
    WCHAR *block_;
};

} // namespace

void AddBackslashRaw(LPCWSTR path, LPWSTR buffer)
{
    size_t length = Length(path);
    if (length > 0) std::memcpy(buffer, path, length * sizeof(WCHAR));
    buffer[length] = 0;
    if (length <= 1) return;
    bool append;
    // The search starts after the two leading backslashes: in "\\srv" it finds no other, while
    // "\\srv\a" falls to the test of the last character.
    if (path[0] == u'\\' && path[1] == u'\\' && std::find(path + 2, path + length, u'\\') == path + length) {
        append = true; // a bare server name
    } else {
        append = *CharPrevW(buffer, buffer + length) != u'\\';
    }
    if (append) {
        // The NUL moves one place on, which is why the buffer needs length + 2 characters: "C:\a"
        // has 4 and writes indexes 4 and 5.
        buffer[length] = u'\\';
        buffer[length + 1] = 0;
    }
}

void AddBackslash(LPCWSTR path, CWideString &out)
{
    WCHAR *buffer = out.GetBuffer(static_cast<int>(Length(path)) + 1);
    AddBackslashRaw(path, buffer);
    out.ReleaseBuffer(-1);
}

BOOL GetFindData(LPCWSTR path, WIN32_FIND_DATAW *out)
{
    if (path == nullptr || path[0] == 0) return FALSE;
    if (_wcsicmp(path, u"\\") == 0) {
        // Only the name, attributes and size are filled here; the other fields of out keep what
        // they held.
        if (out) {
            out->cFileName[0] = u'\\';
            out->cFileName[1] = 0;
            out->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
            out->nFileSizeHigh = 0;
            out->nFileSizeLow = 0;
        }
        return TRUE;
    }
    WIN32_FIND_DATAW data;
    std::memset(&data, 0, sizeof data);
    HANDLE search = FindFirstFileW(path, &data);
    // Returning before out is written leaves it unchanged when nothing matches.
    if (search == INVALID_HANDLE_VALUE) return FALSE;
    if (out) *out = data;
    FindClose(search);
    return TRUE;
}

void GetPathFileNameRaw(LPWSTR buffer, LPCWSTR path, int size)
{
    size_t length = Length(path);
    size_t start = static_cast<size_t>(LastSeparator(path, length) + 1);
    CopyBounded(buffer, size, path + start, length - start);
}

void GetPathFileName(CWideString &out, LPCWSTR path)
{
    IntoString(out, path, 1, [&](WCHAR *buffer, int size) { GetPathFileNameRaw(buffer, path, size); });
}

void GetPathFileTitleRaw(LPWSTR buffer, LPCWSTR path, int size)
{
    size_t length = Length(path);
    size_t start = static_cast<size_t>(LastSeparator(path, length) + 1);
    size_t end = length;
    // The last dot of the whole path decides, and the search stops there even when it does not
    // cut. "d.x\name" has its dot at 1 and its name at 4, so the name stays whole; "a.tar.gz" is
    // cut at 5 and gives "a.tar".
    for (size_t i = length; i > 0; --i) {
        if (path[i - 1] == u'.') {
            // Only a '.' after the file name's first character starts an extension.
            if (i - 1 > start) end = i - 1;
            break;
        }
    }
    CopyBounded(buffer, size, path + start, end - start);
}

void GetPathFileTitle(CWideString &out, LPCWSTR path)
{
    IntoString(out, path, 1, [&](WCHAR *buffer, int size) { GetPathFileTitleRaw(buffer, path, size); });
}

void GetPathFolderRaw(LPWSTR buffer, LPCWSTR path, BOOL noSeparator, int size)
{
    size_t length = Length(path);
    long separator = LastSeparator(path, length);
    if (separator < 0) {
        CopyBounded(buffer, size, path, length);
        return;
    }
    // The separator's index is also the count of characters before it: in "C:\dir\a.txt" it is 6,
    // giving "C:\dir", or 7 characters with the backslash.
    CopyBounded(buffer, size, path, static_cast<size_t>(separator) + (noSeparator ? 0 : 1));
}

void GetPathFolder(CWideString &out, LPCWSTR path, BOOL noSeparator)
{
    IntoString(out, path, 1, [&](WCHAR *buffer, int size) { GetPathFolderRaw(buffer, path, noSeparator, size); });
}

void GetPathExtensionRaw(LPWSTR buffer, LPCWSTR path, int size)
{
    size_t length = Length(path);
    // In "ab.txt" the dot is found with i at 3, so 6 - 3 = 3 characters are copied. A trailing dot
    // gives an empty text.
    for (size_t i = length; i > 0; --i) {
        if (path[i - 1] == u'.') {
            CopyBounded(buffer, size, path + i, length - i);
            return;
        }
    }
    CopyBounded(buffer, size, path, length);
}

void GetPathExtension(CWideString &out, LPCWSTR path)
{
    IntoString(out, path, 1, [&](WCHAR *buffer, int size) { GetPathExtensionRaw(buffer, path, size); });
}

int CopyAfterLastBackslash(LPCWSTR path, LPWSTR buffer, WORD size)
{
    size_t length = Length(path);
    if (length == 0) return -1;
    const WCHAR *start = path;
    for (size_t i = length; i > 0; --i) {
        if (path[i - 1] == u'\\') {
            start = path + i;
            break;
        }
    }
    size_t part = length - static_cast<size_t>(start - path);
    // part leaves out the NUL, so a part equal to size is refused too: a size of 4 takes at most 3
    // characters. The copy below then brings the path's own NUL along.
    if (part >= size) return -1;
    std::memcpy(buffer, start, (part + 1) * sizeof(WCHAR));
    return 0;
}

BOOL ValidateFileName(LPCWSTR name, LPCWSTR folder, LPCWSTR extraInvalid, CYxException *error)
{
    auto fail = [error](DWORD id) {
        if (error) error->Set(id, ERRMOD_FILE_NAME, 2100, 10, 0);
        return FALSE;
    };
    size_t length = Length(name);
    size_t first = 0;
    while (first < length && iswctype(name[first], _SPACE)) ++first;
    // Leading white space is skipped for this test and the next, so a name of blanks counts as
    // empty; length still includes those blanks in the limits below.
    if (first == length) return fail(IDS_ERR_NAME_EMPTY);
    if (name[first] == u'.') return fail(IDS_ERR_NAME_EMPTY);
    if (length > MAX_PATH) return fail(IDS_ERR_NAME_TOO_LONG);
    // The 1 is for the backslash between folder and name: with MAX_PATH at 260, a folder of 200
    // characters allows a name of 59.
    if (folder && Length(folder) + length + 1 > MAX_PATH) return fail(IDS_ERR_NAME_TOO_LONG);
    static const WCHAR kInvalid[] = u"\\/:*?\"<>|";
    for (size_t i = first; i < length; ++i) {
        WCHAR c = name[i];
        if (wcschr(kInvalid, c) || (extraInvalid && c != 0 && wcschr(extraInvalid, c)))
            return fail(IDS_ERR_NAME_INVALID_CHAR);
    }
    return TRUE;
}

void SplitString(LPCWSTR text, CWideStringArray &out, CWideString delimiters, BOOL trim)
{
    // The tokeniser writes NULs over the delimiters, so it runs on a copy and leaves text intact.
    CWideString work(text);
    int length = work.GetLength();
    WCHAR *buffer = work.GetBuffer(length);
    WCHAR *context = nullptr;
    // The re-entrant tokeniser: any thread may split at the same time.
    for (WCHAR *token = wcstok(buffer, delimiters, &context); token != nullptr;
         token = wcstok(nullptr, delimiters, &context)) {
        CWideString item(token);
        // Trimming follows the cut, so "a, ,b" split at commas gives "a", an empty item and "b",
        // whereas "a,,b" gives just two items.
        if (trim) {
            item.TrimLeft();
            item.TrimRight();
        }
        out.Add(item);
    }
    work.ReleaseBuffer(0);
}

BOOL GetField(LPCWSTR text, int index, CWideString &out, WCHAR separator)
{
    if (text == nullptr || text[0] == 0 || index < 0) return FALSE;
    const WCHAR *p = text;
    // Each round passes one separator. In "a,,c" index 1 stops at once on the second comma and
    // yields an empty field, index 2 yields "c", and index 3 meets the end and returns FALSE.
    for (int skipped = 0; skipped < index; ++skipped) {
        while (*p != 0 && *p != separator) p = CharNextW(p);
        if (*p == 0) return FALSE;
        p = CharNextW(p);
    }
    const WCHAR *end = p;
    while (*end != 0 && *end != separator) end = CharNextW(end);
    size_t count = static_cast<size_t>(end - p);
    // The 1 is for the NUL: a field of 300 characters gets room for 301, a short one the working
    // size.
    ModuleBuffer field(std::max(kFieldChars, count + 1));
    std::memcpy(field.Get(), p, count * sizeof(WCHAR));
    field.Get()[count] = 0;
    // text is no longer read at this point, so it may point into out's own characters.
    out = field.Get();
    return TRUE;
}
