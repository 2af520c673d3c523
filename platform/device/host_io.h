// Small host-file tools that the device, file-system and registry areas share:
// whole-file reads, atomic replacement, cross-process locks and the identity
// of a file version (to notice that another program replaced it).
#pragma once

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace handset::device {

// The whole content, or false (errno kept) when the file cannot be read.
bool ReadHostFile(const std::string &path, std::string *content);

// Replaces path with content: a temporary file beside it, written, synced,
// renamed over path, then the folder synced, so a crash leaves either the old
// or the new content and a completed change survives.
bool WriteHostFileAtomically(const std::string &path, std::string_view content);

// Syncs a folder's entries (after a rename or a new entry in it).
void SyncHostFolder(const std::string &folder);

// An exclusive lock held between programs (flock on a lock file) for the life
// of the object. Threads of one program must also hold a mutex of their own.
class HostLock {
public:
    explicit HostLock(const std::string &lockFile);
    ~HostLock();
    HostLock(const HostLock &) = delete;
    HostLock &operator=(const HostLock &) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Which version of a file a program last read: a replaced file (atomic
// rename) gets a new inode and change time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long changeNs = 0;
    long long modifyNs = 0;
    bool operator==(const FileIdentity &) const = default;
};
// The identity now; size -1 when the file is missing.
FileIdentity IdentityOf(const std::string &path);

// Creates a folder and its missing parents (mode 0755); true when it exists.
bool MakeHostFolders(const std::string &path);
// Removes a host tree (no link is followed); true when nothing is left.
bool RemoveHostTree(const std::string &path);

} // namespace handset::device
