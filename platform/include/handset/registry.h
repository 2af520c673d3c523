// The registry: one hive per device, kept in ".handset" in the registry
// editor's text export format and written atomically after every change.
// Keys and value names are case-insensitive and case-preserving (at most 255
// characters); the empty or NULL value name is the key's default value.
// Access masks are accepted, not enforced.
#pragma once

#include <string_view>

#include "handset/errors.h"
#include "handset/types.h"

using REGSAM = DWORD;
using PFILETIME = FILETIME *;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_ALL_ACCESS 0x000F003Fu

#define REG_OPTION_NON_VOLATILE 0x00000000u

#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

// No options; a NULL or "" subkey opens the same key anew.
HANDSET_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// No class, no options; missing parents are created.
HANDSET_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                 REGSAM desired, LPSECURITY_ATTRIBUTES securityAttributes, PHKEY result,
                                 LPDWORD disposition);
// Type and size out; without data the size alone is asked.
HANDSET_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                  LPDWORD dataSize);
// REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ; the bytes are kept as given.
HANDSET_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE *data,
                                DWORD dataSize);
HANDSET_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// With its subkeys.
HANDSET_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Subkeys by name without regard to case; no class.
HANDSET_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                               LPWSTR keyClass, LPDWORD classChars, PFILETIME lastWriteTime);
// Values in the order they were created.
HANDSET_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameChars,
                               LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
HANDSET_API LONG RegCloseKey(HKEY key);
// Every change is on disk already.
HANDSET_API LONG RegFlushKey(HKEY key);

namespace handset::registry {

// Merges registry editor export text (UTF-8, or UTF-16 with its byte-order
// mark) into the device's hive: how a device and later issues seed their
// defaults. ERROR_SUCCESS, or ERROR_INVALID_DATA with a log line naming the line.
HANDSET_API LONG ImportRegText(std::string_view text);

} // namespace handset::registry
