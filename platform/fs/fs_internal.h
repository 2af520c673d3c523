// What the file calls share: the attributes and times of an entry, host
// errors in handset terms, the device clock in host form, the call counter.
#pragma once

#include <atomic>
#include <string>

#include <sys/stat.h>

#include "handset/fs.h"
#include "handset/types.h"
#include "platform/device/device_internal.h"

namespace handset::fs {

// Attribute bits kept in the file table (the others follow from the entry).
inline constexpr DWORD kStoredAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                           FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                           FILE_ATTRIBUTE_TEMPORARY;

// The attributes an existing entry reports.
DWORD EntryAttributes(const std::string &root, const device::HostEntry &entry);
// Creation and last-write times of an existing entry (the last access is the last write).
void EntryTimes(const std::string &root, const device::HostEntry &entry, FILETIME *created, FILETIME *written);
// Fills a search record for an existing entry.
void FillFindData(const std::string &root, const device::HostEntry &entry, WIN32_FIND_DATAW *data);

// The device clock now (FILETIME units) and its conversions.
ULONGLONG DeviceNow();
timespec ToTimespec(ULONGLONG fileTime);
ULONGLONG FromTimespec(const timespec &time);
inline FILETIME ToFileTime(ULONGLONG value)
{
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// A host errno as the handset's error.
DWORD ErrorFromErrno(int error);

// Counts every file call of this program (test hook FileCallCount).
void CountCall();

// Resolves and sets the last error on failure; false then.
bool ResolveOrFail(LPCWSTR path, bool allowWildcards, device::HostEntry *entry);

// FALSE with the error as last error.
BOOL Fail(DWORD error);

// The device root a call works in (the resolution already checked it).
std::string CurrentRoot();

} // namespace handset::fs
