/*
 * Implements the open-file object and the table that opens, deletes and moves are checked against.
 * Each object enters g_open in its constructor and leaves it in its destructor, and CheckSharing,
 * IsOpen and IsOpenBelow search that list, passing over files whose card has been pulled. They
 * read only const members, so they need g_openMutex but not the object's own mutex. Writers mark
 * the object dirty and call KeepLastWriteTime; a flush, a close or the destructor then sets the
 * real time through StampLastWrite.
 */
#include "platform/fs/file_object.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"
#include "handset/shell.h"
#include "platform/fs/faults.h"
#include "platform/fs/fs_internal.h"
#include "shell_notify.h"

namespace handset::fs {

namespace {

std::mutex g_openMutex;
// Plain pointers that own nothing. They stay valid under g_openMutex because the destructor takes
// its object out before the members are destroyed.
std::vector<FileObject *> g_open;

bool Dead(const FileObject &file, const device::CardState &card)
{
    // The pull count catches a card that was taken out and put back: a file opened at count 2 is
    // still dead when the card is in again at count 3.
    return file.volume == device::Volume::Card && (!card.inserted || card.pulls != file.cardPulls);
}

// Sharing must hold both ways: the holder must allow what the new open wants, and the new open
// must allow what the holder has. A holder that reads and shares only reading blocks a new writer,
// whatever the writer itself shares.
bool Conflicts(DWORD heldAccess, DWORD heldShare, DWORD access, DWORD share)
{
    // An open for neither reading nor writing (attributes only) meets no sharing.
    if ((heldAccess & (GENERIC_READ | GENERIC_WRITE)) == 0 || (access & (GENERIC_READ | GENERIC_WRITE)) == 0)
        return false;
    if ((access & GENERIC_READ) && !(heldShare & FILE_SHARE_READ)) return true;
    if ((access & GENERIC_WRITE) && !(heldShare & FILE_SHARE_WRITE)) return true;
    if ((heldAccess & GENERIC_READ) && !(share & FILE_SHARE_READ)) return true;
    if ((heldAccess & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return true;
    return false;
}

} // namespace

// Takes over the descriptor, which the destructor closes. The entry's modification time becomes
// the one that KeepLastWriteTime puts back after writes.
FileObject::FileObject(int fdIn, DWORD accessIn, DWORD shareIn, const device::HostEntry &entry,
                       const std::string &rootIn)
    : fd(fdIn), access(accessIn), share(shareIn), volume(entry.path.volume), cardPulls(entry.card.pulls),
      handsetPath(entry.path.handset), hostPath(entry.path.host), metaKey(entry.metaKey), root(rootIn),
      hostDevice(entry.st.st_dev), hostInode(entry.st.st_ino), lastWrite_(entry.st.st_mtim)
{
    std::lock_guard lock(g_openMutex);
    g_open.push_back(this);
}

FileObject::~FileObject()
{
    {
        std::lock_guard lock(g_openMutex);
        std::erase(g_open, this);
    }
    // Needed when no flush or close has stamped the last write. It must precede the close, as it
    // works through fd.
    if (dirty) StampLastWrite();
    ::close(fd);
}

BOOL FileObject::OnHandleClosed()
{
    CountCall();
    FaultHit fault;
    bool updated = false;
    {
        std::lock_guard lock(mutex);
        fault = TakeFault("CloseHandle", handsetPath);
        bool alive = Alive() == ERROR_SUCCESS;
        if (dirty && alive) StampLastWrite();
        // StampLastWrite sets changed, so data flushed earlier is announced too, even if nothing
        // is dirty now. An injected close failure stops neither the stamp nor the notice; it only
        // changes the result.
        updated = changed && alive;
    }
    // Outside the lock: the shell reads the file's state for its record.
    if (updated) shell::NotifyFileChange(SHCNE_UPDATEITEM, handsetPath);
    if (fault.fail) {
        ::SetLastError(fault.error);
        return FALSE;
    }
    return TRUE;
}

DWORD FileObject::Alive() const
{
    if (volume != device::Volume::Card) return ERROR_SUCCESS;
    return Dead(*this, device::CurrentCard(root)) ? ERROR_DEVICE_NOT_CONNECTED : ERROR_SUCCESS;
}

void FileObject::KeepLastWriteTime()
{
    timespec times[2] = {lastWrite_, lastWrite_};
    ::futimens(fd, times);
}

void FileObject::StampLastWrite()
{
    // Storing the new time first makes later writes through this object keep this stamp rather
    // than the time from the open.
    lastWrite_ = ToTimespec(DeviceNow());
    timespec times[2] = {lastWrite_, lastWrite_};
    ::futimens(fd, times);
    dirty = false;
    changed = true;
}

DWORD CheckSharing(const std::string &root, dev_t device, ino_t inode, DWORD access, DWORD share)
{
    device::CardState card = device::CurrentCard(root);
    std::lock_guard lock(g_openMutex);
    for (const FileObject *file : g_open) {
        // Files are matched by host device and inode, so two spellings of a path meet as the same
        // file.
        if (file->hostDevice != device || file->hostInode != inode || file->root != root || Dead(*file, card))
            continue;
        if (Conflicts(file->access, file->share, access, share)) return ERROR_SHARING_VIOLATION;
    }
    return ERROR_SUCCESS;
}

// Unlike CheckSharing, this ignores access and share modes: a handle opened for attributes only
// also counts as open.
bool IsOpen(const std::string &root, dev_t device, ino_t inode)
{
    device::CardState card = device::CurrentCard(root);
    std::lock_guard lock(g_openMutex);
    return std::any_of(g_open.begin(), g_open.end(), [&](const FileObject *file) {
        return file->hostDevice == device && file->hostInode == inode && file->root == root && !Dead(*file, card);
    });
}

bool IsOpenBelow(const std::string &root, const std::string &hostFolder)
{
    device::CardState card = device::CurrentCard(root);
    // The added slash keeps neighbours apart: folder /a/b matches /a/b/c but not /a/bc.
    std::string prefix = hostFolder + "/";
    std::lock_guard lock(g_openMutex);
    return std::any_of(g_open.begin(), g_open.end(), [&](const FileObject *file) {
        return file->root == root && !Dead(*file, card) && file->hostPath.compare(0, prefix.size(), prefix) == 0;
    });
}

} // namespace handset::fs
