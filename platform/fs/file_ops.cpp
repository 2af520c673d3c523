// Attributes, delete, move and copy, with the handset's rules: ROM entries
// cannot be changed, read-only files cannot be deleted or replaced (but may
// move), open files neither deleted nor moved, a move never replaces anything
// (in any letter case) and a copy never truncates its own source.
#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"
#include "handset/shell.h"
#include "handset/test/device.h"
#include "platform/device/host_io.h"
#include "platform/fs/faults.h"
#include "platform/fs/file_object.h"
#include "platform/fs/file_table.h"
#include "platform/fs/fs_internal.h"
#include "shell_notify.h"

namespace handset::fs {

namespace {

using device::HostEntry;
using device::Special;

constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL;
// Bits a caller may pass back as GetFileAttributesW gave them; they do not change.
constexpr DWORD kFixedAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_TEMPORARY;
// CopyContent asks for a fault once per chunk, so nth counts chunks: with full reads, a file of
// 150 KiB takes three turns, of 64, 64 and 22 KiB.
constexpr size_t kCopyChunk = 64 * 1024;

// Together with the process id, this gives each copy its own temporary file name, also between
// threads.
std::atomic<unsigned> g_copyCounter{0};

// An existing entry at path, or false with the handset's error set.
bool Existing(LPCWSTR path, HostEntry *entry)
{
    if (!ResolveOrFail(path, false, entry)) return false;
    if (!entry->path.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
    if (!entry->path.exists) return Fail(ERROR_FILE_NOT_FOUND);
    if (entry->path.trailingSeparator && !entry->path.directory) return Fail(ERROR_INVALID_NAME);
    return true;
}

bool Unchangeable(const HostEntry &entry)
{
    return entry.path.inRom || entry.special == Special::Root || entry.special == Special::CardRoot ||
           entry.special == Special::FixedFolder;
}

// Setting attributes writes a whole record, so the creation time has to be carried over. A missing
// record or a stored 0 means none is known, and the host's modification time stands in.
ULONGLONG CreationOf(const std::string &root, const HostEntry &entry)
{
    FileRecord record;
    if (!entry.metaKey.empty() && LookUpRecord(root, entry.metaKey, &record) && record.created != 0)
        return record.created;
    return FromTimespec(entry.st.st_mtim);
}

// Adds up file lengths, not disk blocks, and counts nothing for folders themselves. lstat does not
// follow links, and an entry that cannot be read counts as 0. MoveFileW uses the sum to charge the
// target volume.
unsigned long long TreeBytes(const std::string &host)
{
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) return 0;
    if (!S_ISDIR(st.st_mode)) return static_cast<unsigned long long>(st.st_size);
    unsigned long long total = 0;
    for (const device::FolderItem &item : device::ListHostFolder(host, false)) total += TreeBytes(host + "/" + item.hostName);
    return total;
}

// Copies source into the temporary file out, with the injected faults and
// the free space of the target's volume. ERROR_SUCCESS or the failure.
DWORD CopyContent(int in, int out, const HostEntry &target, const std::string &root, bool *pullCard)
{
    std::vector<BYTE> buffer(kCopyChunk);
    unsigned long long freeBytes = 0;
    bool limited = device::VolumeFreeSetting(root, target.path.volume, &freeBytes);
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return ERROR_READ_FAULT;
        }
        // An empty source ends here on the first read, before any fault, free space or card budget
        // is touched.
        if (n == 0) return ERROR_SUCCESS;
        // The bytes go to a temporary file, but the fault is looked up under the target's handset
        // path, so a fault set on the target of a copy is found.
        FaultHit fault = TakeFault("WriteFile", target.path.handset);
        if (fault.fail) return fault.error;
        DWORD count = static_cast<DWORD>(n);
        DWORD failure = ERROR_SUCCESS;
        // WriteFile reports a short write as success; here it must fail, or a truncated file would
        // be moved into place as a complete copy.
        if (fault.shortWrite && fault.bytes < count) {
            count = fault.bytes;
            failure = ERROR_WRITE_FAULT;
        }
        // Free space was read once before the loop and is counted down here: with 100 KiB free,
        // the first 64 KiB chunk leaves 36, so a second full chunk is cut to 36 KiB and the copy
        // fails as disk full.
        if (limited && count > freeBytes) {
            count = static_cast<DWORD>(freeBytes);
            failure = ERROR_DISK_FULL;
        }
        if (target.path.volume == device::Volume::Card) {
            DWORD allowed = CardBytesBeforePull(count, pullCard);
            // Even when the whole chunk was allowed, a due pull fails the copy, because the
            // finished file could no longer be put on the card.
            if (allowed < count || *pullCard) {
                count = allowed;
                failure = ERROR_DEVICE_NOT_CONNECTED;
            }
        }
        size_t done = 0;
        while (done < count) {
            ssize_t w = ::write(out, buffer.data() + done, count - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return ErrorFromErrno(errno) == ERROR_DISK_FULL ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
            }
            done += static_cast<size_t>(w);
        }
        if (limited) {
            device::UseVolumeFree(root, target.path.volume, count);
            freeBytes -= count;
        }
        // Reported only now, so that the bytes still allowed are written and charged first.
        if (failure != ERROR_SUCCESS) return failure;
    }
}

} // namespace

} // namespace handset::fs

using namespace handset::fs;
using handset::device::HostEntry;
using handset::device::Special;

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    CountCall();
    HostEntry entry;
    if (!Existing(fileName, &entry)) return INVALID_FILE_ATTRIBUTES;
    return EntryAttributes(CurrentRoot(), entry);
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes)
{
    CountCall();
    // Unknown bits are refused before the path is looked at. The fixed ones pass this test, but
    // the mask below drops them.
    if (fileAttributes & ~(kSettableAttributes | kFixedAttributes))
        HANDSET_UNSUPPORTED("SetFileAttributesW", "attributes other than read-only, hidden, system, archive, normal",
                            ERROR_INVALID_PARAMETER, FALSE);
    HostEntry entry;
    if (!Existing(fileName, &entry)) return FALSE;
    if (Unchangeable(entry)) return Fail(ERROR_ACCESS_DENIED);
    std::string root = CurrentRoot();
    FileRecord record;
    bool known = LookUpRecord(root, entry.metaKey, &record);
    // The temporary bit comes from the old record and not from the caller, who can neither set nor
    // clear it here.
    DWORD kept = known ? (record.attributes & FILE_ATTRIBUTE_TEMPORARY) : 0;
    // FILE_ATTRIBUTE_NORMAL is accepted but not stored: hidden with normal stores hidden, and
    // normal alone clears the settable bits.
    SetRecord(root, entry.metaKey,
              {(fileAttributes & (kSettableAttributes & ~FILE_ATTRIBUTE_NORMAL)) | kept, CreationOf(root, entry)});
    handset::shell::NotifyFileChange(SHCNE_ATTRIBUTES, entry.path.handset);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    CountCall();
    HostEntry entry;
    if (!Existing(fileName, &entry)) return FALSE;
    std::string root = CurrentRoot();
    // The access rules come before the sharing check, so a read-only file that is also open
    // reports access denied.
    if (entry.path.directory || Unchangeable(entry)) return Fail(ERROR_ACCESS_DENIED);
    if (EntryAttributes(root, entry) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
    if (IsOpen(root, entry.st.st_dev, entry.st.st_ino)) return Fail(ERROR_SHARING_VIOLATION);
    if (::unlink(entry.path.host.c_str()) != 0) return Fail(ErrorFromErrno(errno));
    // Follows the unlink, so a failed delete leaves the file with its attributes and creation
    // time.
    RemoveRecords(root, entry.metaKey);
    handset::shell::NotifyFileChange(SHCNE_DELETE, entry.path.handset);
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    CountCall();
    HostEntry source;
    if (!Existing(existingFileName, &source)) return FALSE;
    std::string root = CurrentRoot();
    if (Unchangeable(source)) return Fail(ERROR_ACCESS_DENIED);
    // A folder is busy when any file below it is open; a file is compared by its host identity.
    bool open = source.path.directory ? IsOpenBelow(root, source.path.host)
                                      : IsOpen(root, source.st.st_dev, source.st.st_ino);
    if (open) return Fail(ERROR_SHARING_VIOLATION);

    HostEntry target;
    if (!ResolveOrFail(newFileName, false, &target)) return FALSE;
    if (!target.path.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
    if (target.special == Special::Reserved) return Fail(ERROR_ACCESS_DENIED);
    // Any letter case: a case-only rename finds its own source here.
    if (target.path.exists) return Fail(ERROR_ALREADY_EXISTS);
    // Stops a folder from moving into itself: with source /r/a, the target /r/a/b starts with
    // /r/a/ and is refused, while /r/ab is allowed.
    if (target.path.host.compare(0, source.path.host.size() + 1, source.path.host + "/") == 0)
        return Fail(ERROR_ACCESS_DENIED);

    unsigned long long bytes = 0;
    unsigned long long freeBytes = 0;
    // A rename within one volume takes no space, so only a move between volumes is measured and
    // charged. The check runs before the rename, so a full target leaves the source untouched.
    bool charged = target.path.volume != source.path.volume &&
                   handset::device::VolumeFreeSetting(root, target.path.volume, &freeBytes);
    if (charged) {
        bytes = TreeBytes(source.path.host);
        if (bytes > freeBytes) return Fail(ERROR_DISK_FULL);
    }
    // RENAME_NOREPLACE makes the host itself refuse an existing target, which covers a file
    // created since the check above. The rename works only within one host filesystem.
    if (::renameat2(AT_FDCWD, source.path.host.c_str(), AT_FDCWD, target.path.host.c_str(), RENAME_NOREPLACE) != 0)
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
    MoveRecords(root, source.metaKey, target.metaKey);
    if (charged) handset::device::UseVolumeFree(root, target.path.volume, bytes);
    handset::shell::NotifyFileChange(source.path.directory ? SHCNE_RENAMEFOLDER : SHCNE_RENAMEITEM, source.path.handset,
                                     target.path.handset);
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    CountCall();
    HostEntry source;
    if (!Existing(existingFileName, &source)) return FALSE;
    std::string root = CurrentRoot();
    if (source.path.directory) return Fail(ERROR_ACCESS_DENIED);
    // Treats the copy as a reader that shares only reading: a source held open for writing is
    // refused, while one held by readers that share reading can be copied.
    if (CheckSharing(root, source.st.st_dev, source.st.st_ino, GENERIC_READ, FILE_SHARE_READ) != ERROR_SUCCESS)
        return Fail(ERROR_SHARING_VIOLATION);

    HostEntry target;
    if (!ResolveOrFail(newFileName, false, &target)) return FALSE;
    if (!target.path.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
    if (target.special == Special::Reserved) return Fail(ERROR_ACCESS_DENIED);
    // A trailing separator names a folder, and a copy needs a file name: an existing folder gives
    // access denied, anything else an invalid name.
    if (target.path.trailingSeparator) return Fail(target.path.directory ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME);
    if (target.path.exists) {
        // Tested before failIfExists, so a folder in the way gives access denied whatever the flag
        // says.
        if (target.path.directory) return Fail(ERROR_ACCESS_DENIED);
        if (failIfExists) return Fail(ERROR_FILE_EXISTS);
        // Onto itself under any spelling: refused before anything is opened for writing.
        if (target.st.st_dev == source.st.st_dev && target.st.st_ino == source.st.st_ino)
            return Fail(ERROR_SHARING_VIOLATION);
        if (EntryAttributes(root, target) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_INROM))
            return Fail(ERROR_ACCESS_DENIED);
        if (IsOpen(root, target.st.st_dev, target.st.st_ino)) return Fail(ERROR_SHARING_VIOLATION);
    }

    // The content is built in a temporary file and renamed over the target at the end. Until then
    // an existing target keeps its old content, and a copy that fails half way leaves no partial
    // file under the target's name.
    std::string tempFolder = handset::device::StatePath(root, "tmp");
    handset::device::MakeHostFolders(tempFolder);
    std::string temp = tempFolder + "/copy-" + std::to_string(::getpid()) + "-" + std::to_string(g_copyCounter++);
    int in = ::open(source.path.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(ErrorFromErrno(errno));
    // O_EXCL refuses a name that already exists, so the copy cannot write into a leftover file.
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return Fail(ErrorFromErrno(errno));
    }
    bool pullCard = false;
    DWORD error = CopyContent(in, out, target, root, &pullCard);
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on a file with missing content.
    if (error == ERROR_SUCCESS && ::fsync(out) != 0) error = ERROR_WRITE_FAULT;
    if (error == ERROR_SUCCESS) {
        // The copy keeps the source's last-write time.
        timespec times[2] = {source.st.st_mtim, source.st.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    // Closing can still report a write error, so it counts as a failure, but it does not replace
    // an earlier one.
    if (::close(out) != 0 && error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    if (error == ERROR_SUCCESS && ::rename(temp.c_str(), target.path.host.c_str()) != 0) error = ErrorFromErrno(errno);
    if (error != ERROR_SUCCESS) {
        ::unlink(temp.c_str());
        // The card goes only after the cleanup, and Fail comes last, so the error the caller sees
        // is the copy's own.
        if (pullCard) handset::test::SetCard(false);
        return Fail(error);
    }
    // The ROM bit belongs to where the source lives, so a copy out of ROM does not carry it. The
    // creation time is now, although the last-write time came from the source.
    DWORD attributes = EntryAttributes(root, source) & ~FILE_ATTRIBUTE_INROM & kStoredAttributes;
    SetRecord(root, target.metaKey, {attributes, DeviceNow()});
    // target.path.exists still holds what was found before the copy, which tells a replaced file
    // from a new one.
    handset::shell::NotifyFileChange(target.path.exists ? SHCNE_UPDATEITEM : SHCNE_CREATE, target.path.handset);
    if (pullCard) handset::test::SetCard(false);
    return TRUE;
}
