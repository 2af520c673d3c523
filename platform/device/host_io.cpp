/*
 * Wraps the host's file calls for whole-file reads, atomic replacement, locking between programs,
 * change detection and folder trees. A replacement goes through a temporary beside the target,
 * which is flushed, renamed over it and followed by a sync of the folder. Failures come back as
 * false, a default identity or a lock without a descriptor.
 */
#include "platform/device/host_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace handset::device {

namespace {

// write may take only part of the data: if 4 of 10 bytes go out, the next round starts at byte 4
// with 6 left.
bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".".
std::string FolderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::atomic<unsigned> g_tempCounter{0};

} // namespace

bool ReadHostFile(const std::string &path, std::string *content)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Cleared only once the file is open: a failed open leaves the caller's text alone, a failed
    // read leaves what was read so far.
    content->clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            // close may change errno, so the read's error is put back for the caller.
            errno = saved;
            return false;
        }
        if (n == 0) break;
        content->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteHostFileAtomically(const std::string &path, std::string_view content)
{
    // Unique per program and thread, so two writers never share a temporary.
    std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." +
                       std::to_string(g_tempCounter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on incomplete content.
    bool ok = WriteAll(fd, content.data(), content.size()) && ::fsync(fd) == 0;
    int saved = errno;
    // The descriptor is closed in either case, but a close error counts only if nothing failed
    // earlier, so the first error is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // Makes the rename itself durable. The file is already in place, so a failed sync does not
    // change the result.
    SyncHostFolder(FolderOf(path));
    return true;
}

void SyncHostFolder(const std::string &folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

HostLock::HostLock(const std::string &lockFile)
{
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    // Waits until the current holder lets go; a signal only restarts the wait.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

HostLock::~HostLock()
{
    if (fd_ >= 0) ::close(fd_); // closing releases the flock
}

// A path that cannot be examined gives the default identity. Times are joined into nanoseconds: 5
// s and 7 ns become 5000000007.
FileIdentity IdentityOf(const std::string &path)
{
    FileIdentity id;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.changeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    id.modifyNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

bool MakeHostFolders(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = FolderOf(path);
    if (parent != path && parent != "." && parent != "/" && !MakeHostFolders(parent)) return false;
    // Another program may make the folder after the stat above, so EEXIST counts as success.
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool RemoveHostTree(const std::string &path)
{
    struct stat st;
    // lstat does not follow links, so a link is unlinked and its target kept. A path already gone
    // counts as removed.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
    if (DIR *dir = ::opendir(path.c_str())) {
        while (struct dirent *entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            RemoveHostTree(path + "/" + name);
        }
        ::closedir(dir);
    }
    // Results for the children are not collected: anything left behind makes this rmdir fail,
    // which reports it.
    return ::rmdir(path.c_str()) == 0;
}

} // namespace handset::device
