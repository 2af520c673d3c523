// Reading, writing, seeking, sizes and times of open files. A write is in the
// host file when WriteFile returns (no write-behind in the layer), so neither
// a crash nor a pulled card loses it.
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"
#include "handset/test/device.h"
#include "platform/fs/faults.h"
#include "platform/fs/file_object.h"
#include "platform/fs/file_table.h"
#include "platform/fs/fs_internal.h"

namespace handset::fs {

namespace {

// The shared pointer keeps the object, and so its descriptor, alive for the whole call even if
// another thread closes the handle meanwhile. Callers declare their lock_guard after it, so the
// mutex is released before the last reference can go.
std::shared_ptr<FileObject> FileOf(HANDLE handle)
{
    auto file = kernel::GetHandleObjectAs<FileObject>(handle);
    if (!file) ::SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// Repeats short host writes until size bytes are out. *done is valid on failure too: it holds what
// reached the file before the error, which WriteFile needs for the count it reports and the space
// it charges.
bool WriteAll(int fd, const BYTE *data, size_t size, size_t *done)
{
    *done = 0;
    while (*done < size) {
        ssize_t n = ::write(fd, data + *done, size - *done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        *done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

} // namespace handset::fs

using namespace handset::fs;
using handset::device::Volume;

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    CountCall();
    if (overlapped != nullptr) HANDSET_UNSUPPORTED("ReadFile", "overlapped reads", ERROR_INVALID_PARAMETER, FALSE);
    if (bytesRead) *bytesRead = 0;
    auto file = FileOf(handle);
    if (!file) return FALSE;
    std::lock_guard lock(file->mutex);
    // Under the lock, the checks run from handle state to arguments to injected faults. A call
    // refused by an earlier check therefore does not use up a turn of a pending fault.
    if (DWORD dead = file->Alive()) return Fail(dead);
    if (!(file->access & GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED);
    if (bytesToRead > 0 && buffer == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    FaultHit fault = TakeFault("ReadFile", file->handsetPath);
    if (fault.fail) return Fail(fault.error);
    size_t done = 0;
    BYTE *out = static_cast<BYTE *>(buffer);
    while (done < bytesToRead) {
        ssize_t n = ::read(file->fd, out + done, bytesToRead - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // *bytesRead stays at the 0 set on entry, even if earlier rounds of the loop already
            // read something and moved the file position.
            return Fail(ERROR_READ_FAULT);
        }
        // End of file is not an error: the call returns TRUE with the bytes it got. With 30 bytes
        // left, a read of 100 reports 30 and the next one reports 0.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (bytesRead) *bytesRead = static_cast<DWORD>(done);
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    CountCall();
    if (overlapped != nullptr) HANDSET_UNSUPPORTED("WriteFile", "overlapped writes", ERROR_INVALID_PARAMETER, FALSE);
    if (bytesWritten) *bytesWritten = 0;
    auto file = FileOf(handle);
    if (!file) return FALSE;
    std::lock_guard lock(file->mutex);
    if (DWORD dead = file->Alive()) return Fail(dead);
    if (!(file->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
    // An empty write ends before TakeFault and the card budget, so it neither counts against a
    // fault nor changes the file's times.
    if (bytesToWrite == 0) return TRUE;
    if (buffer == nullptr) return Fail(ERROR_INVALID_PARAMETER);

    FaultHit fault = TakeFault("WriteFile", file->handsetPath);
    if (fault.fail) return Fail(fault.error);
    DWORD count = bytesToWrite;
    // Three limits may lower count in turn: the injected short write, the volume's free space and
    // the card budget. Each works on what the one before left, so the card budget is spent only on
    // bytes that are about to be written. The short write sets no failure, so by itself it returns
    // TRUE with a smaller count.
    if (fault.shortWrite && fault.bytes < count) count = fault.bytes;

    // A volume with set free space takes what fits, then is full.
    DWORD failure = ERROR_SUCCESS;
    unsigned long long freeBytes = 0;
    bool limited = handset::device::VolumeFreeSetting(file->root, file->volume, &freeBytes);
    unsigned long long position = static_cast<unsigned long long>(::lseek(file->fd, 0, SEEK_CUR));
    struct stat st {};
    ::fstat(file->fd, &st);
    unsigned long long size = static_cast<unsigned long long>(st.st_size);
    // Only growth needs free space; overwriting is free. With size 100, 50 bytes free and position
    // 120, a write of 40 would end at 160, past the limit of 150, so room is 30. A position
    // already past the limit gives room 0 instead of wrapping below zero.
    if (limited && position + count > size + freeBytes) {
        unsigned long long room = size + freeBytes > position ? size + freeBytes - position : 0;
        count = static_cast<DWORD>(room);
        failure = ERROR_DISK_FULL;
    }
    bool pullCard = false;
    if (file->volume == Volume::Card) {
        DWORD allowed = CardBytesBeforePull(count, &pullCard);
        // When the write just fits the budget, allowed equals count: the call succeeds and the
        // card is pulled afterwards. Only a write that is cut short reports the missing device.
        if (allowed < count) {
            count = allowed;
            failure = ERROR_DEVICE_NOT_CONNECTED;
        }
    }

    size_t done = 0;
    bool ok = WriteAll(file->fd, static_cast<const BYTE *>(buffer), count, &done);
    if (done > 0) {
        file->dirty = true;
        // The host changed the modification time with the write. Putting the old one back leaves
        // the new time to the flush or close, which the dirty flag tells to stamp.
        file->KeepLastWriteTime();
    }
    // Charges only the part past the old end: with size 100, position 80 and 50 bytes written, the
    // file ends at 130 and 30 bytes are used.
    if (limited && position + done > size)
        handset::device::UseVolumeFree(file->root, file->volume, position + done - size);
    if (bytesWritten) *bytesWritten = static_cast<DWORD>(done);
    // The pull waits until the data, the file time and the free space have been dealt with, since
    // after it Alive reports this handle as disconnected.
    if (pullCard) handset::test::SetCard(false);
    if (!ok) return Fail(ErrorFromErrno(errno) == ERROR_DISK_FULL ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    // The allowed bytes are already in the file and counted in *bytesWritten, so a failed call can
    // still have written a part.
    if (failure != ERROR_SUCCESS) return Fail(failure);
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG *distanceHigh, DWORD moveMethod)
{
    CountCall();
    auto file = FileOf(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    std::lock_guard lock(file->mutex);
    if (DWORD dead = file->Alive()) {
        ::SetLastError(dead);
        return INVALID_SET_FILE_POINTER;
    }
    if (moveMethod > FILE_END)
        HANDSET_UNSUPPORTED("SetFilePointer", "an unknown move method", ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    FaultHit fault = TakeFault("SetFilePointer", file->handsetPath);
    if (fault.fail) {
        ::SetLastError(fault.error);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part, the two halves form one signed 64-bit distance: high -1 and low -10 give
    // -10. The low half is cast to DWORD first, so that its sign bit does not spread over the high
    // half. Without a high part, distance itself is the signed value.
    long long offset = distanceHigh ? static_cast<long long>((static_cast<unsigned long long>(
                                                                  static_cast<DWORD>(*distanceHigh))
                                                              << 32) |
                                                             static_cast<DWORD>(distance))
                                    : static_cast<long long>(distance);
    // Stays 0 for FILE_BEGIN, the one remaining method after the range check above.
    long long base = 0;
    if (moveMethod == FILE_CURRENT) {
        base = ::lseek(file->fd, 0, SEEK_CUR);
    } else if (moveMethod == FILE_END) {
        struct stat st {};
        ::fstat(file->fd, &st);
        base = st.st_size;
    }
    long long target = base + offset;
    // Both range checks come before the lseek that moves, so a refused seek leaves the position
    // where it was.
    if (target < 0) {
        ::SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (!distanceHigh && target > 0xFFFFFFFFLL) {
        // Without the high part the position must fit in 32 bits.
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(file->fd, target, SEEK_SET) < 0) {
        ::SetLastError(ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<unsigned long long>(target) >> 32);
    // A position whose low part is 0xFFFFFFFF is told apart by the last error.
    ::SetLastError(ERROR_SUCCESS);
    // Returns the low 32 bits: position 0x100000005 gives 5 here and 1 in *distanceHigh. A target
    // past the end is accepted; the file grows only with a later write or SetEndOfFile.
    return static_cast<DWORD>(target);
}

BOOL SetEndOfFile(HANDLE handle)
{
    CountCall();
    auto file = FileOf(handle);
    if (!file) return FALSE;
    std::lock_guard lock(file->mutex);
    if (DWORD dead = file->Alive()) return Fail(dead);
    if (!(file->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
    FaultHit fault = TakeFault("SetEndOfFile", file->handsetPath);
    if (fault.fail) return Fail(fault.error);
    off_t position = ::lseek(file->fd, 0, SEEK_CUR);
    struct stat st {};
    ::fstat(file->fd, &st);
    // Cutting the file gives growth 0, while size 100 and position 160 give 60. The space is
    // checked before ftruncate and charged after it, so a refused or failed call uses none.
    unsigned long long growth = position > st.st_size ? static_cast<unsigned long long>(position - st.st_size) : 0;
    unsigned long long freeBytes = 0;
    bool limited = handset::device::VolumeFreeSetting(file->root, file->volume, &freeBytes);
    if (limited && growth > freeBytes) return Fail(ERROR_DISK_FULL);
    if (::ftruncate(file->fd, position) != 0) return Fail(ErrorFromErrno(errno));
    if (limited) handset::device::UseVolumeFree(file->root, file->volume, growth);
    file->dirty = true;
    file->KeepLastWriteTime();
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    CountCall();
    auto file = FileOf(handle);
    if (!file) return FALSE;
    std::lock_guard lock(file->mutex);
    if (DWORD dead = file->Alive()) return Fail(dead);
    FaultHit fault = TakeFault("FlushFileBuffers", file->handsetPath);
    if (fault.fail) return Fail(fault.error);
    // Stamping comes before fsync so that the new time goes to disk with the data. It also clears
    // dirty, so the close stamps again only if more was written.
    if (file->dirty) file->StampLastWrite();
    // A handle without write access has nothing of its own to flush and succeeds without an fsync.
    if ((file->access & GENERIC_WRITE) && ::fsync(file->fd) != 0) return Fail(ERROR_WRITE_FAULT);
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD fileSizeHigh)
{
    CountCall();
    auto file = FileOf(handle);
    if (!file) return INVALID_FILE_SIZE;
    std::lock_guard lock(file->mutex);
    if (DWORD dead = file->Alive()) {
        ::SetLastError(dead);
        return INVALID_FILE_SIZE;
    }
    FaultHit fault = TakeFault("GetFileSize", file->handsetPath);
    struct stat st {};
    // An injected failure skips fstat, and the same test then picks the injected error over errno.
    if (fault.fail || ::fstat(file->fd, &st) != 0) {
        ::SetLastError(fault.fail ? fault.error : ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    unsigned long long size = static_cast<unsigned long long>(st.st_size);
    if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
    ::SetLastError(ERROR_SUCCESS);
    // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE. The last error cleared
    // above lets the caller tell the two apart.
    return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creationTime, LPFILETIME lastAccessTime, LPFILETIME lastWriteTime)
{
    CountCall();
    auto file = FileOf(handle);
    if (!file) return FALSE;
    std::lock_guard lock(file->mutex);
    if (DWORD dead = file->Alive()) return Fail(dead);
    FaultHit fault = TakeFault("GetFileTime", file->handsetPath);
    if (fault.fail) return Fail(fault.error);
    // EntryTimes wants a resolved entry, but the handle has only a descriptor. The entry is put
    // together from a fresh fstat and the record key kept since the open, with an empty key taken
    // to mean a ROM file.
    handset::device::HostEntry entry;
    if (::fstat(file->fd, &entry.st) != 0) return Fail(ErrorFromErrno(errno));
    entry.metaKey = file->metaKey;
    entry.path.inRom = file->metaKey.empty();
    FILETIME created, written;
    EntryTimes(file->root, entry, &created, &written);
    if (creationTime) *creationTime = created;
    // No separate access time is kept: callers get the last-write time for both.
    if (lastAccessTime) *lastAccessTime = written;
    if (lastWriteTime) *lastWriteTime = written;
    return TRUE;
}
