// An open file: the kernel object behind a file handle, over one host file
// descriptor. The program's open files form the table that sharing, delete
// and move are checked against (within this program only).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <sys/stat.h>

#include "kernel_object.h"
#include "platform/device/device_internal.h"

namespace handset::fs {

class FileObject : public kernel::KernelObject {
public:
    FileObject(int fd, DWORD access, DWORD share, const device::HostEntry &entry, const std::string &root);
    ~FileObject() override;

    const char *TypeName() const override { return "file"; }
    // Stamps the last-write time when this handle wrote; the descriptor
    // stays while a mapping holds the object.
    BOOL OnHandleClosed() override;

    // ERROR_SUCCESS, or ERROR_DEVICE_NOT_CONNECTED once the card the file
    // lives on was pulled.
    DWORD Alive() const;
    // After a write: the host's own change of the modification time is put
    // back, so the file keeps the device's last-write time until the stamp.
    void KeepLastWriteTime();
    // Flush and close: the last-write time becomes the device clock's now.
    void StampLastWrite();

    const int fd;
    const DWORD access;
    const DWORD share;
    const device::Volume volume;
    const unsigned long long cardPulls;
    const std::u16string handsetPath;
    const std::string hostPath;
    const std::string metaKey;
    const std::string root;
    const dev_t hostDevice;
    const ino_t hostInode;

    std::mutex mutex; // one read, write or seek at a time
    bool dirty = false;
    bool changed = false; // written through this handle: the shell hears of it at the close

private:
    timespec lastWrite_;
};

// ERROR_SUCCESS or ERROR_SHARING_VIOLATION for a new open of the file.
DWORD CheckSharing(const std::string &root, dev_t device, ino_t inode, DWORD access, DWORD share);
// Whether this program holds the file open (a live handle, mapping or view).
bool IsOpen(const std::string &root, dev_t device, ino_t inode);
// Whether this program holds open any file below a host folder.
bool IsOpenBelow(const std::string &root, const std::string &hostFolder);

} // namespace handset::fs
