/*
 * Turns what the host knows of an entry, together with its record in the file table, into the
 * attributes, times and search data the handset calls report. FillFindData builds on
 * EntryAttributes and EntryTimes, which each look the record up for themselves and fall back to
 * values from the host when there is none. The rest are small helpers for the file calls: time
 * conversion between host and FILETIME units, errno translation, and setting the last error.
 */
#include <cerrno>
#include <cstring>

#include "clock.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "platform/fs/file_table.h"
#include "platform/fs/fs_internal.h"

namespace handset::fs {

namespace {

// FILETIME of 1970-01-01 00:00:00 UTC.
constexpr ULONGLONG kUnixEpoch = 116444736000000000ULL;

} // namespace

ULONGLONG DeviceNow() { return handset::clock::SystemTimeNow(); }

timespec ToTimespec(ULONGLONG fileTime)
{
    timespec time{};
    // Times up to 1970 become zero; the unsigned subtraction below would otherwise wrap to a huge
    // value.
    if (fileTime <= kUnixEpoch) return time;
    ULONGLONG since = fileTime - kUnixEpoch;
    // FILETIME counts units of 100 ns, ten million to the second: 15000000 units past the epoch
    // give 1 s and 500000000 ns.
    time.tv_sec = static_cast<time_t>(since / 10000000ULL);
    time.tv_nsec = static_cast<long>((since % 10000000ULL) * 100);
    return time;
}

ULONGLONG FromTimespec(const timespec &time)
{
    if (time.tv_sec < 0) return kUnixEpoch;
    // Nanoseconds below a full 100 are dropped, so 199 ns count as one unit.
    return kUnixEpoch + static_cast<ULONGLONG>(time.tv_sec) * 10000000ULL +
           static_cast<ULONGLONG>(time.tv_nsec) / 100;
}

// The roots and ROM entries are answered first and never reach the table. For others a record
// replaces the default and is not added to it: a file without one reports ARCHIVE, while a file
// whose record says READONLY reports READONLY alone.
DWORD EntryAttributes(const std::string &root, const device::HostEntry &entry)
{
    if (entry.special == device::Special::Root) return FILE_ATTRIBUTE_DIRECTORY;
    if (entry.special == device::Special::CardRoot) return FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY;
    if (entry.path.inRom) return FILE_ATTRIBUTE_INROM;
    FileRecord record;
    DWORD attributes = entry.path.directory ? 0 : FILE_ATTRIBUTE_ARCHIVE;
    if (!entry.metaKey.empty() && LookUpRecord(root, entry.metaKey, &record))
        attributes = record.attributes & kStoredAttributes;
    if (entry.path.directory) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // NORMAL stands for no other bit, so it appears only when a file's record holds none of the
    // stored bits.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

void EntryTimes(const std::string &root, const device::HostEntry &entry, FILETIME *created, FILETIME *written)
{
    ULONGLONG modified = FromTimespec(entry.st.st_mtim);
    ULONGLONG creation = modified;
    FileRecord record;
    // A creation time of zero in a record means none is known, and the host's modification time
    // stands in.
    if (!entry.metaKey.empty() && LookUpRecord(root, entry.metaKey, &record) && record.created != 0)
        creation = record.created;
    // A folder's times are those of its making; the host moves its own with every entry.
    if (entry.path.directory) modified = creation;
    if (created) *created = ToFileTime(creation);
    if (written) *written = ToFileTime(modified);
}

void FillFindData(const std::string &root, const device::HostEntry &entry, WIN32_FIND_DATAW *data)
{
    // Clears the whole record, so a folder's size and the fields not set below read as zero.
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = EntryAttributes(root, entry);
    EntryTimes(root, entry, &data->ftCreationTime, &data->ftLastWriteTime);
    data->ftLastAccessTime = data->ftLastWriteTime;
    if (!entry.path.directory) {
        ULONGLONG size = static_cast<ULONGLONG>(entry.st.st_size);
        // A file of 5368709120 bytes gives 1 in the high half and 1073741824 in the low.
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
    }
    // A longer name is cut to leave room for the closing zero.
    size_t count = std::min<size_t>(entry.lastPart.size(), MAX_PATH - 1);
    std::memcpy(data->cFileName, entry.lastPart.data(), count * sizeof(WCHAR));
    data->cFileName[count] = 0;
}

// A missing parent also arrives as ENOENT and would read as ERROR_FILE_NOT_FOUND, so callers that
// must tell the two apart test parentExists first.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EINVAL: return ERROR_ACCESS_DENIED;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
    }
}

// Lets a BOOL call set the error and return in one statement. Calls that return a handle or a
// pointer set the error themselves, since their failure values differ.
BOOL Fail(DWORD error)
{
    ::SetLastError(error);
    return FALSE;
}

bool ResolveOrFail(LPCWSTR path, bool allowWildcards, device::HostEntry *entry)
{
    DWORD error = device::Resolve(path, allowWildcards, entry);
    // On success the last error is left as it was.
    if (error == ERROR_SUCCESS) return true;
    ::SetLastError(error);
    return false;
}

std::string CurrentRoot() { return device::RootQuiet(); }

} // namespace handset::fs
