// Free space of a volume: the host's figures, or the free.main / free.card
// setting, which writes use up.
#include <sys/statvfs.h>

#include "handset/errors.h"
#include "handset/fs.h"
#include "platform/fs/fs_internal.h"

using namespace handset::fs;

BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes)
{
    CountCall();
    handset::device::HostEntry entry;
    // A null name asks about the root, and so about main memory.
    if (!ResolveOrFail(directoryName ? directoryName : u"\\", false, &entry)) return FALSE;
    if (!entry.path.exists) return Fail(ERROR_PATH_NOT_FOUND);
    struct statvfs vfs {};
    if (::statvfs(entry.path.host.c_str(), &vfs) != 0) return Fail(ErrorFromErrno(errno));
    // Block counts are in units of f_frsize. They are widened before the multiplication so that
    // large volumes do not overflow.
    ULONGLONG total = static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize;
    // f_bavail leaves out the blocks the host reserves for privileged users and f_bfree includes
    // them, so the two results can differ.
    ULONGLONG available = static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize;
    ULONGLONG totalFree = static_cast<ULONGLONG>(vfs.f_bfree) * vfs.f_frsize;
    unsigned long long set = 0;
    if (handset::device::VolumeFreeSetting(CurrentRoot(), entry.path.volume, &set)) {
        available = totalFree = set;
        // Keeps free space from exceeding the total: a setting of 4000 on a volume of 1000 reports
        // a total of 4000.
        if (total < set) total = set;
    }
    // Each result is optional; a null pointer skips it.
    if (freeBytesAvailableToCaller) freeBytesAvailableToCaller->QuadPart = available;
    if (totalNumberOfBytes) totalNumberOfBytes->QuadPart = total;
    if (totalNumberOfFreeBytes) totalNumberOfFreeBytes->QuadPart = totalFree;
    return TRUE;
}
