// The hive in memory: three root keys, each a tree of keys with subkeys kept
// by name without regard to case and values kept in the order they were
// created.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "handset/types.h"

namespace handset::registry {

struct RegValue {
    std::u16string name; // empty: the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegKey {
    std::u16string name;
    std::vector<RegValue> values;
    std::map<std::u16string, std::unique_ptr<RegKey>> subkeys; // by folded name

    RegValue *FindValue(std::u16string_view name);
    // Sets a value, in place when it exists (keeping its place in the order).
    void SetValue(std::u16string_view name, DWORD type, std::vector<BYTE> data);
    bool DeleteValue(std::u16string_view name);
    RegKey *FindSubkey(std::u16string_view name);
    // The subkey, created with this spelling when missing.
    RegKey *AddSubkey(std::u16string_view name, bool *created);
    bool DeleteSubkey(std::u16string_view name);
};

// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE in that order.
inline constexpr int kRootCount = 3;
inline constexpr const char *kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                       "HKEY_LOCAL_MACHINE"};

struct Hive {
    RegKey roots[kRootCount];
};

std::u16string FoldKeyName(std::u16string_view name);

// ERROR_SUCCESS or ERROR_INVALID_PARAMETER: a key or value name is at most
// 255 characters of no control character (and, for keys, no backslash) and
// well-formed UTF-16, so the hive's text holds it exactly.
DWORD CheckKeyName(std::u16string_view name);
DWORD CheckValueName(std::u16string_view name);

} // namespace handset::registry
