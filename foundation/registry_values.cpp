/*
 * Reads and writes typed registry values in two layers. The functions that take an open key do the
 * registry call and then check the stored type, and for numbers and binary data the size, as well
 * as the result code. The path functions cut a value path into subkey and value name, open or
 * create the key, hand both to the matching key function and let the key close itself on return.
 * Reading paths fail when the key is missing; the two writing paths create it.
 */
#include "foundation/registry_values.h"

#include <cstring>

#include "foundation/path_names.h"
#include "handset/text.h"

namespace {

// A value path cut by the path functions: the subkey is the folder part
// without its separator, the value name the file-name part.
struct ValuePath {
    // With the path "Software\Demo\Volume", subKey becomes "Software\Demo" and valueName "Volume".
    explicit ValuePath(LPCWSTR path)
    {
        GetPathFolder(subKey, path, TRUE);
        GetPathFileName(valueName, path);
    }
    CWideString subKey;
    CWideString valueName;
};

// An opened key, closed on every way out.
class OpenedKey {
public:
    explicit OpenedKey(HKEY key) : key_(key) {}
    // The key is null when opening failed, and then there is nothing to close. Copying is deleted
    // because a second holder would close the same handle again.
    ~OpenedKey()
    {
        if (key_) RegCloseKey(key_);
    }
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;
    HKEY Get() const { return key_; }

private:
    HKEY key_;
};

} // namespace

HKEY RegOpenKeyAll(LPCWSTR subKey, HKEY root)
{
    HKEY key = nullptr;
    return RegOpenKeyExW(root, subKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS ? key : nullptr;
}

// An existing key is opened just as a new one is made; disposition is dropped, so the caller
// cannot tell which happened. The caller owns the returned key and must close it.
HKEY RegCreateKeyAll(LPCWSTR subKey, HKEY root)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    return RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) == ERROR_SUCCESS
               ? key
               : nullptr;
}

BOOL RegQueryDword(HKEY key, LPCWSTR valueName, DWORD *value)
{
    DWORD type = 0, size = sizeof(DWORD);
    LONG result = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(value), &size);
    // A one-letter REG_SZ with its NUL also takes 4 bytes and would pass on size alone, so the
    // type is checked too.
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(DWORD);
}

BOOL RegReadDword(LPCWSTR valuePath, DWORD *value, HKEY root)
{
    ValuePath parts(valuePath);
    OpenedKey key(RegOpenKeyAll(parts.subKey, root));
    return key.Get() && RegQueryDword(key.Get(), parts.valueName, value);
}

BOOL RegSetDword(HKEY key, LPCWSTR valueName, DWORD value)
{
    return RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

BOOL RegQueryBinary(HKEY key, LPCWSTR valueName, void *buffer, DWORD size)
{
    DWORD type = 0, got = size;
    LONG result = RegQueryValueExW(key, valueName, nullptr, &type, static_cast<BYTE *>(buffer), &got);
    // A shorter value still reads successfully, with got lowered: asking for 16 bytes of a 12-byte
    // value leaves got at 12 and returns FALSE. A longer one already fails in the call.
    return result == ERROR_SUCCESS && type == REG_BINARY && got == size;
}

BOOL RegReadBinary(LPCWSTR valuePath, void *buffer, DWORD size, HKEY root)
{
    ValuePath parts(valuePath);
    OpenedKey key(RegOpenKeyAll(parts.subKey, root));
    return key.Get() && RegQueryBinary(key.Get(), parts.valueName, buffer, size);
}

BOOL RegSetBinary(HKEY key, LPCWSTR valueName, const void *data, DWORD size)
{
    return RegSetValueExW(key, valueName, 0, REG_BINARY, static_cast<const BYTE *>(data), size) == ERROR_SUCCESS;
}

BOOL RegWriteBinary(LPCWSTR valuePath, const void *data, DWORD size, HKEY root)
{
    ValuePath parts(valuePath);
    // The key is created before the value is set, so it stays behind if setting the value fails.
    OpenedKey key(RegCreateKeyAll(parts.subKey, root));
    return key.Get() && RegSetBinary(key.Get(), parts.valueName, data, size);
}

BOOL RegQueryString(HKEY key, LPCWSTR valueName, CWideString &out, int maxChars, LPCWSTR defaultText)
{
    int capacity = maxChars;
    if (maxChars <= 0) {
        DWORD size = 0;
        if (RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
            out = defaultText;
            return FALSE;
        }
        // Bytes become characters here. "hello" with its NUL is 12 bytes, so (12 + 17) / 2 gives
        // 14 characters. The slack lets the value grow a little between the two queries and still
        // fit.
        capacity = static_cast<int>((size + 16 + 1) / sizeof(WCHAR));
    }
    // The buffer holds capacity characters; the string's buffer has one more
    // slot, zeroed and never offered to the query, so the text always ends
    // inside it, also for a value stored without its NUL.
    CWideString text;
    WCHAR *buffer = text.GetBuffer(capacity);
    std::memset(buffer, 0, (static_cast<size_t>(capacity) + 1) * sizeof(WCHAR));
    DWORD type = 0, size = static_cast<DWORD>(capacity) * sizeof(WCHAR);
    LONG result = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
    // Text longer than the buffer ends here through the result code, so the caller gets the
    // default and never a cut text.
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        text.ReleaseBuffer(0);
        out = defaultText;
        return FALSE;
    }
    // size now holds the stored bytes. "hello" stored with its NUL gives 6, and the loop lowers it
    // to 5; stored without one it gives 5 and the loop finds nothing to cut.
    int length = static_cast<int>(size / sizeof(WCHAR));
    for (int i = 0; i < length; ++i) {
        if (buffer[i] == 0) {
            length = i;
            break;
        }
    }
    text.ReleaseBuffer(length);
    out = text;
    return TRUE;
}

BOOL RegReadString(LPCWSTR valuePath, CWideString &out, int maxChars, LPCWSTR defaultText, HKEY root)
{
    ValuePath parts(valuePath);
    OpenedKey key(RegOpenKeyAll(parts.subKey, root));
    // RegQueryString sets the default on its own failures, but it is not reached without a key, so
    // the default is set here too.
    if (!key.Get()) {
        out = defaultText;
        return FALSE;
    }
    return RegQueryString(key.Get(), parts.valueName, out, maxChars, defaultText);
}

BOOL RegSetString(HKEY key, LPCWSTR valueName, LPCWSTR text)
{
    // wcslen cannot take a null pointer, so this must come before the size is worked out.
    if (text == nullptr) text = u"";
    DWORD size = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    return RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(text), size) == ERROR_SUCCESS;
}

BOOL RegWriteString(LPCWSTR valuePath, LPCWSTR text, HKEY root)
{
    ValuePath parts(valuePath);
    OpenedKey key(RegCreateKeyAll(parts.subKey, root));
    return key.Get() && RegSetString(key.Get(), parts.valueName, text);
}
