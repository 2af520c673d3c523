// CreateFileW and CreateFileForMappingW: the five dispositions with the
// handset's results, attributes and sharing enforced by the layer itself
// (tests run as root, whom host permissions do not stop).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devio_open.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"
#include "handset/shell.h"
#include "platform/fs/faults.h"
#include "platform/fs/file_object.h"
#include "platform/fs/file_table.h"
#include "platform/fs/fs_internal.h"
#include "shell_notify.h"

namespace handset::fs {

namespace {

constexpr DWORD kHonouredAttributes = 0xA7; // READONLY, HIDDEN, SYSTEM, ARCHIVE, NORMAL
constexpr DWORD kHonouredFlags = FILE_FLAG_RANDOM_ACCESS | FILE_FLAG_WRITE_THROUGH;
// NORMAL is accepted but not kept: it only says that no other attribute is set.
constexpr DWORD kCreationAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE;

HANDLE Failed(DWORD error)
{
    ::SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// The checks run in a fixed order, and the order decides which error a caller sees when several
// apply: arguments, path, injected fault, then the state of the file. Nothing on the host is
// changed until all of them have passed.
HANDLE OpenFile(const char *call, LPCWSTR name, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                HANDLE templateFile)
{
    CountCall();
    // An access of 0 passes this test, and the file is then opened read-only on the host unless it
    // is being replaced.
    if (access & ~(GENERIC_READ | GENERIC_WRITE))
        HANDSET_UNSUPPORTED(call, "access other than GENERIC_READ and GENERIC_WRITE", ERROR_INVALID_PARAMETER,
                            INVALID_HANDLE_VALUE);
    if (share & ~(FILE_SHARE_READ | FILE_SHARE_WRITE))
        HANDSET_UNSUPPORTED(call, "a share mode other than read and write", ERROR_INVALID_PARAMETER,
                            INVALID_HANDLE_VALUE);
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        HANDSET_UNSUPPORTED(call, "an unknown creation disposition", ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    if (flags & ~(kHonouredAttributes | kHonouredFlags))
        HANDSET_UNSUPPORTED(call, "attributes or flags outside 0xA7, random access and write-through",
                            ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    if (templateFile != nullptr) HANDSET_UNSUPPORTED(call, "a template file", ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);

    device::HostEntry entry;
    if (!ResolveOrFail(name, false, &entry)) return INVALID_HANDLE_VALUE;
    std::string root = CurrentRoot();
    const device::ResolvedPath &path = entry.path;
    bool creates = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    bool replaces = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;

    if (!path.parentExists) return Failed(ERROR_PATH_NOT_FOUND);
    // A reserved name looks absent to a caller who only opens, but can't be created.
    if (entry.special == device::Special::Reserved) return Failed(creates ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    // With a separator at the end, an existing folder gives the same error as opening a folder
    // without one. A file, or nothing, gives a missing path.
    if (path.trailingSeparator)
        return Failed(path.exists && path.directory ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    // Faults are asked for only after the path has passed, and before the host is touched, so an
    // injected failure leaves the file as it was.
    FaultHit fault = TakeFault("CreateFileW", path.handset);
    if (fault.fail) return Failed(fault.error);

    int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    int oflags = O_CLOEXEC | ((flags & FILE_FLAG_WRITE_THROUGH) ? O_DSYNC : 0);
    DWORD lastError = ERROR_SUCCESS;
    int fd = -1;
    bool written = false;
    if (path.exists) {
        if (path.directory) return Failed(ERROR_ACCESS_DENIED);
        // This comes before the attribute check, so CREATE_NEW on a read-only or ROM file reports
        // that it exists, not that access is denied.
        if (disposition == CREATE_NEW) return Failed(ERROR_FILE_EXISTS);
        DWORD attributes = EntryAttributes(root, entry);
        if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_INROM)) && ((access & GENERIC_WRITE) || replaces))
            return Failed(ERROR_ACCESS_DENIED);
        // TRUNCATE_EXISTING needs write access from the caller; CREATE_ALWAYS empties the file
        // without it.
        if (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE)) return Failed(ERROR_ACCESS_DENIED);
        DWORD sharing = CheckSharing(root, entry.st.st_dev, entry.st.st_ino, access, share);
        // Replacing empties the file, so it must also pass as a writer when the caller asked only
        // to read. Without this second check, a reader with CREATE_ALWAYS could empty a file that
        // another handle doesn't share for writing.
        if (sharing == ERROR_SUCCESS && replaces && !(access & GENERIC_WRITE))
            sharing = CheckSharing(root, entry.st.st_dev, entry.st.st_ino, GENERIC_WRITE, share);
        if (sharing != ERROR_SUCCESS) return Failed(sharing);
        if (replaces) {
            // POSIX leaves O_TRUNC with O_RDONLY undefined, so the host descriptor is opened for
            // writing too. GENERIC_READ with CREATE_ALWAYS gives O_RDWR here, while the FileObject
            // still gets the access the caller asked for.
            mode = (access & GENERIC_READ) || access == 0 ? O_RDWR : O_WRONLY;
            oflags |= O_TRUNC;
        }
        // ROM entries are built binaries outside the device; everything else is opened as resolved.
        fd = ::open(path.host.c_str(), mode | oflags | (path.inRom ? 0 : O_NOFOLLOW));
        if (fd < 0) return Failed(ErrorFromErrno(errno));
        if (replaces) {
            FileRecord record;
            // A replaced file keeps its creation time but takes new attributes: HIDDEN (0x02) is
            // stored as 0x22 with ARCHIVE. Without a recorded time, the modification time from
            // before the truncation stands in for it.
            ULONGLONG created = FromTimespec(entry.st.st_mtim);
            if (LookUpRecord(root, entry.metaKey, &record) && record.created != 0) created = record.created;
            SetRecord(root, entry.metaKey, {(flags & kCreationAttributes) | FILE_ATTRIBUTE_ARCHIVE, created});
            written = true;
        }
        // The call succeeds, and this value tells the caller that the file was already there.
        if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) lastError = ERROR_ALREADY_EXISTS;
    } else {
        if (!creates) return Failed(ERROR_FILE_NOT_FOUND);
        // O_EXCL makes the host refuse a file that appeared after the path was resolved, so a file
        // made by someone else is never taken for a new one.
        fd = ::open(path.host.c_str(), mode | oflags | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        if (fd < 0) return Failed(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno));
        // The times come from the device's clock, not the host's, and one reading serves both the
        // host file and the record, so they agree.
        ULONGLONG now = DeviceNow();
        timespec times[2] = {ToTimespec(now), ToTimespec(now)};
        ::futimens(fd, times);
        SetRecord(root, entry.metaKey, {(flags & kCreationAttributes) | FILE_ATTRIBUTE_ARCHIVE, now});
    }
    // The stat from resolving is older than the creation or truncation, so it is read again from
    // the open descriptor before the FileObject takes it.
    if (::fstat(fd, &entry.st) != 0) {
        // The error is saved first because close may change errno.
        DWORD error = ErrorFromErrno(errno);
        ::close(fd);
        return Failed(error);
    }
    auto file = std::make_shared<FileObject>(fd, access, share, entry, root);
    // Emptying an existing file counts as a change even if the caller never writes to it.
    file->dirty = written;
    HANDLE handle = kernel::AddHandle(std::move(file));
    // path.exists still holds the answer from before the open, so only a new file is announced.
    // The last error is set after this, since the calls above may change it.
    if (!path.exists) shell::NotifyFileChange(SHCNE_CREATE, path.handset);
    ::SetLastError(lastError);
    return handle;
}

} // namespace

} // namespace handset::fs

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    HANDLE device = INVALID_HANDLE_VALUE;
    // True means the name has the form of a device name, such as "CAM1:", even when opening it
    // failed. The result is then INVALID_HANDLE_VALUE with the last error set, and the name is not
    // tried as a path.
    if (handset::devio::OpenIfDeviceName(fileName, desiredAccess, shareMode, creationDisposition, flagsAndAttributes,
                                         templateFile, &device))
        return device;
    return handset::fs::OpenFile("CreateFileW", fileName, desiredAccess, shareMode, creationDisposition,
                                 flagsAndAttributes, templateFile);
}

HANDLE CreateFileForMappingW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                             DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    // Device names are not looked up here, so "CAM1:" is treated as an ordinary path.
    return handset::fs::OpenFile("CreateFileForMappingW", fileName, desiredAccess, shareMode, creationDisposition,
                                 flagsAndAttributes, templateFile);
}
