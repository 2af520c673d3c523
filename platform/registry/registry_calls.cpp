// The registry calls. An open key is a handle of this program naming a path
// under a root; it finds its key anew at each call, so a key that another
// program (or this one) deleted answers ERROR_KEY_DELETED.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/registry.h"
#include "handset/text.h"
#include "platform/registry/hive_store.h"

namespace handset::registry {

namespace {

// What a handle stands for: an index into Hive::roots and the names leading down from that root,
// where an empty path means the root itself. It holds no pointer into the hive, so nothing here
// dangles when keys are deleted. A handle whose key was deleted works again once a key with the
// same path exists.
struct OpenKey {
    int root = 0;
    std::vector<std::u16string> path;
};

// Guards both g_handles and g_nextHandle. RegOpenKeyExW and RegCreateKeyExW reach AddHandle from
// inside a HiveStore callback, so this lock is taken within the store's call. Keep that order and
// do not call HiveStore while holding it.
std::mutex g_handlesMutex;
std::unordered_map<ULONG_PTR, OpenKey> g_handles;
// Handles count upwards and a closed number is not handed out again, so a stale handle fails the
// lookup instead of reaching a key opened later.
ULONG_PTR g_nextHandle = 0x1000;

// Maps the predefined root handles to indexes into Hive::roots: 0x80000000 gives 0 and 0x80000002
// gives 2. Other values give -1, which callers take to mean a handle from the table. The
// comparison is with plain 32-bit values, so a root constant sign-extended to 64 bits would not
// match.
int RootIndex(HKEY key)
{
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(key);
    if (value >= 0x80000000u && value <= 0x80000002u) return static_cast<int>(value - 0x80000000u);
    return -1;
}

// The open key behind a handle (roots included).
bool FindHandle(HKEY key, OpenKey *out)
{
    int root = RootIndex(key);
    if (root >= 0) {
        *out = OpenKey{root, {}};
        return true;
    }
    // The entry is copied out under the lock, so the caller can go on using it while another
    // thread closes the handle.
    std::lock_guard lock(g_handlesMutex);
    auto found = g_handles.find(reinterpret_cast<ULONG_PTR>(key));
    if (found == g_handles.end()) return false;
    *out = found->second;
    return true;
}

// Each call makes a new entry, even for a key that is already open, and the entry lives until
// RegCloseKey erases it.
HKEY AddHandle(OpenKey key)
{
    std::lock_guard lock(g_handlesMutex);
    ULONG_PTR value = g_nextHandle++;
    g_handles.emplace(value, std::move(key));
    return reinterpret_cast<HKEY>(value);
}

// The key an open key names now, or null when it was deleted.
RegKey *Locate(Hive &hive, const OpenKey &open)
{
    // The root index is not checked here; it must have come from RootIndex by way of FindHandle.
    // With an empty path the loop does not run and the root is returned.
    RegKey *key = &hive.roots[open.root];
    for (const std::u16string &part : open.path) {
        key = key->FindSubkey(part);
        if (key == nullptr) return nullptr;
    }
    return key;
}

// Splits a subkey path into checked parts (NULL and "" give none).
LONG SplitSubKey(LPCWSTR subKey, std::vector<std::u16string> *parts)
{
    if (subKey == nullptr) return ERROR_SUCCESS;
    std::u16string_view rest(subKey);
    // "a\b" gives the parts a and b. One trailing separator is accepted, since "a\" leaves nothing
    // after its first part and the loop ends. A leading or doubled separator passes an empty part
    // to CheckKeyName, which decides.
    while (!rest.empty()) {
        size_t separator = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, separator);
        // Parts added before the bad one stay in *parts, so callers must not use the list after an
        // error.
        if (CheckKeyName(part) != ERROR_SUCCESS) return ERROR_INVALID_PARAMETER;
        parts->emplace_back(part);
        if (separator == std::u16string_view::npos) break;
        rest.remove_prefix(separator + 1);
    }
    return ERROR_SUCCESS;
}

// NULL means the key's default value, which has no name to check.
LONG CheckName(LPCWSTR valueName)
{
    return valueName == nullptr ? ERROR_SUCCESS : CheckValueName(valueName);
}

// NULL and "" both become the empty name, under which the default value is stored, so callers may
// use either for it.
std::u16string_view NameOf(LPCWSTR valueName)
{
    return valueName == nullptr ? std::u16string_view() : std::u16string_view(valueName);
}

// The types RegSetValueExW agrees to store; a type added here must also survive the trip through
// the hive's text form.
bool KnownType(DWORD type)
{
    return type == REG_NONE || type == REG_SZ || type == REG_EXPAND_SZ || type == REG_BINARY ||
           type == REG_DWORD || type == REG_MULTI_SZ;
}

} // namespace

} // namespace handset::registry

using namespace handset::registry;

// Opens an existing key and creates nothing. The access mask is ignored, and a NULL or empty
// subkey gives a second, independent handle to the same key.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM, PHKEY result)
{
    if (options != 0) HANDSET_UNSUPPORTED("RegOpenKeyExW", "options other than 0", ERROR_INVALID_PARAMETER,
                                          static_cast<LONG>(ERROR_INVALID_PARAMETER));
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey open;
    if (!FindHandle(key, &open)) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> parts;
    if (LONG error = SplitSubKey(subKey, &parts); error != ERROR_SUCCESS) return error;
    // The two failures differ: ERROR_KEY_DELETED means the key behind the caller's handle is gone,
    // while ERROR_FILE_NOT_FOUND means that key exists but a part of the subkey path does not.
    return HiveStore::Instance().Read([&](Hive &hive) -> LONG {
        RegKey *found = Locate(hive, open);
        if (found == nullptr) return ERROR_KEY_DELETED;
        for (const std::u16string &part : parts) {
            found = found->FindSubkey(part);
            if (found == nullptr) return ERROR_FILE_NOT_FOUND;
            // Keeps the name as the hive spells it, not as the caller typed it.
            open.path.push_back(found->name);
        }
        *result = AddHandle(open);
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM,
                     LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition)
{
    if (reserved != 0 || (keyClass != nullptr && keyClass[0] != 0) || options != REG_OPTION_NON_VOLATILE)
        HANDSET_UNSUPPORTED("RegCreateKeyExW", "a class or options", ERROR_INVALID_PARAMETER,
                            static_cast<LONG>(ERROR_INVALID_PARAMETER));
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey open;
    if (!FindHandle(key, &open)) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> parts;
    if (LONG error = SplitSubKey(subKey, &parts); error != ERROR_SUCCESS) return error;
    // The callback reports through *changed whether it altered the hive, so opening a key that
    // already exists leaves it unset.
    return HiveStore::Instance().Modify([&](Hive &hive, bool *changed) -> LONG {
        RegKey *found = Locate(hive, open);
        if (found == nullptr) return ERROR_KEY_DELETED;
        bool createdAny = false;
        // Missing keys are made at every level. For "a\b\c" with only a present, b and c are
        // created and the disposition is REG_CREATED_NEW_KEY; with all three present it is
        // REG_OPENED_EXISTING_KEY.
        for (const std::u16string &part : parts) {
            bool created = false;
            found = found->AddSubkey(part, &created);
            createdAny = createdAny || created;
            open.path.push_back(found->name);
        }
        *changed = createdAny;
        if (disposition) *disposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = AddHandle(open);
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (reserved != nullptr) HANDSET_UNSUPPORTED("RegQueryValueExW", "reserved not NULL", ERROR_INVALID_PARAMETER,
                                                 static_cast<LONG>(ERROR_INVALID_PARAMETER));
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!FindHandle(key, &open)) return ERROR_INVALID_HANDLE;
    // A name that fails the check cannot belong to a stored value, so the answer is "not found"
    // and not a parameter error. RegSetValueExW, which would have to store it, answers
    // ERROR_INVALID_PARAMETER.
    if (CheckName(valueName) != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    return HiveStore::Instance().Read([&](Hive &hive) -> LONG {
        RegKey *found = Locate(hive, open);
        if (found == nullptr) return ERROR_KEY_DELETED;
        RegValue *value = found->FindValue(NameOf(valueName));
        if (value == nullptr) return ERROR_FILE_NOT_FOUND;
        DWORD size = static_cast<DWORD>(value->data.size());
        // The type is set before the size is tested, so a caller that gets ERROR_MORE_DATA still
        // learns it.
        if (type) *type = value->type;
        // With no buffer this is a size query, and it succeeds even if dataSize is NULL too, which
        // serves to test that a value exists.
        if (data == nullptr) {
            if (dataSize) *dataSize = size;
            return ERROR_SUCCESS;
        }
        // For an 8-byte value and a 4-byte buffer, *dataSize becomes 8 and no data is copied, so
        // the caller can allocate and ask again.
        if (*dataSize < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        // An empty vector may return a null data(), which memcpy must not be given even for zero
        // bytes.
        if (size > 0) std::memcpy(data, value->data.data(), size);
        *dataSize = size;
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE *data, DWORD dataSize)
{
    if (reserved != 0) HANDSET_UNSUPPORTED("RegSetValueExW", "reserved not 0", ERROR_INVALID_PARAMETER,
                                           static_cast<LONG>(ERROR_INVALID_PARAMETER));
    if (!KnownType(type)) HANDSET_UNSUPPORTED("RegSetValueExW", "a value type outside the six honoured",
                                              ERROR_INVALID_PARAMETER, static_cast<LONG>(ERROR_INVALID_PARAMETER));
    if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!FindHandle(key, &open)) return ERROR_INVALID_HANDLE;
    if (CheckName(valueName) != ERROR_SUCCESS) return ERROR_INVALID_PARAMETER;
    // NULL data gets this far only with size 0, which makes an empty range and stores a value with
    // no bytes.
    std::vector<BYTE> bytes(data, data + dataSize);
    return HiveStore::Instance().Modify([&](Hive &hive, bool *changed) -> LONG {
        RegKey *found = Locate(hive, open);
        if (found == nullptr) return ERROR_KEY_DELETED;
        // Setting the same type and bytes again succeeds without marking the hive as changed. A
        // different type with equal bytes still counts as a change.
        if (RegValue *existing = found->FindValue(NameOf(valueName));
            existing && existing->type == type && existing->data == bytes)
            return ERROR_SUCCESS;
        // The bytes are moved out of a variable captured by reference, so this relies on the
        // callback running once per call.
        found->SetValue(NameOf(valueName), type, std::move(bytes));
        *changed = true;
        return ERROR_SUCCESS;
    });
}

// NULL or "" deletes the default value. As in RegQueryValueExW, a name that fails the check is
// reported as not found.
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    OpenKey open;
    if (!FindHandle(key, &open)) return ERROR_INVALID_HANDLE;
    if (CheckName(valueName) != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    return HiveStore::Instance().Modify([&](Hive &hive, bool *changed) -> LONG {
        RegKey *found = Locate(hive, open);
        if (found == nullptr) return ERROR_KEY_DELETED;
        if (!found->DeleteValue(NameOf(valueName))) return ERROR_FILE_NOT_FOUND;
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    OpenKey open;
    if (!FindHandle(key, &open)) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> parts;
    if (LONG error = SplitSubKey(subKey, &parts); error != ERROR_SUCCESS) return error;
    // The key itself (an empty subkey) is not deleted through its own handle.
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    return HiveStore::Instance().Modify([&](Hive &hive, bool *changed) -> LONG {
        RegKey *parent = Locate(hive, open);
        if (parent == nullptr) return ERROR_KEY_DELETED;
        // Stops one part short to find the parent: for "a\b\c" it walks a and b, then c is deleted
        // from b. Handles open on the deleted key stay in the table and must still be closed.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            parent = parent->FindSubkey(parts[i]);
            if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
        }
        if (!parent->DeleteSubkey(parts.back())) return ERROR_FILE_NOT_FOUND;
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classChars, PFILETIME lastWriteTime)
{
    if (reserved != nullptr) HANDSET_UNSUPPORTED("RegEnumKeyExW", "reserved not NULL", ERROR_INVALID_PARAMETER,
                                                 static_cast<LONG>(ERROR_INVALID_PARAMETER));
    if (name == nullptr || nameChars == nullptr) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!FindHandle(key, &open)) return ERROR_INVALID_HANDLE;
    return HiveStore::Instance().Read([&](Hive &hive) -> LONG {
        RegKey *found = Locate(hive, open);
        if (found == nullptr) return ERROR_KEY_DELETED;
        // The index is a position in the current subkeys, looked up anew at each call, so adding
        // or deleting keys during an enumeration can shift what an index names.
        if (index >= found->subkeys.size()) return ERROR_NO_MORE_ITEMS;
        auto it = found->subkeys.begin();
        std::advance(it, index);
        const std::u16string &subName = it->second->name;
        // On input *nameChars counts room for the NUL, on output it does not: "Qel" needs 4 and
        // returns 3. When the name does not fit, *nameChars is left as it was.
        if (subName.size() + 1 > *nameChars) return ERROR_MORE_DATA;
        std::memcpy(name, subName.c_str(), (subName.size() + 1) * sizeof(WCHAR));
        *nameChars = static_cast<DWORD>(subName.size());
        // Keys have no class, and the hive keeps no times.
        if (keyClass && classChars && *classChars > 0) keyClass[0] = 0;
        if (classChars) *classChars = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameChars, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize)
{
    if (reserved != nullptr) HANDSET_UNSUPPORTED("RegEnumValueW", "reserved not NULL", ERROR_INVALID_PARAMETER,
                                                 static_cast<LONG>(ERROR_INVALID_PARAMETER));
    if (valueName == nullptr || valueNameChars == nullptr || (data != nullptr && dataSize == nullptr))
        return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!FindHandle(key, &open)) return ERROR_INVALID_HANDLE;
    return HiveStore::Instance().Read([&](Hive &hive) -> LONG {
        RegKey *found = Locate(hive, open);
        if (found == nullptr) return ERROR_KEY_DELETED;
        if (index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
        const RegValue &value = found->values[index];
        DWORD size = static_cast<DWORD>(value.data.size());
        // Both sizes are tested before anything is copied, so ERROR_MORE_DATA leaves the name and
        // data buffers untouched. Only a short data buffer reports the size it needs; a short name
        // buffer does not.
        if (value.name.size() + 1 > *valueNameChars) return ERROR_MORE_DATA;
        if (data != nullptr && *dataSize < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        std::memcpy(valueName, value.name.c_str(), (value.name.size() + 1) * sizeof(WCHAR));
        *valueNameChars = static_cast<DWORD>(value.name.size());
        if (type) *type = value.type;
        if (data != nullptr && size > 0) std::memcpy(data, value.data.data(), size);
        // Also set when data is NULL, so a caller can learn the name, type and size first and
        // fetch the bytes with a second call.
        if (dataSize) *dataSize = size;
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key)
{
    // Roots are not in the table, so closing one succeeds and does nothing, however often it is
    // done. Closing another handle twice gives ERROR_INVALID_HANDLE the second time.
    if (RootIndex(key) >= 0) return ERROR_SUCCESS;
    std::lock_guard lock(g_handlesMutex);
    return g_handles.erase(reinterpret_cast<ULONG_PTR>(key)) > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Only checks the handle: nothing is written here, and a handle whose key was deleted still
// succeeds.
LONG RegFlushKey(HKEY key)
{
    OpenKey open;
    return FindHandle(key, &open) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
