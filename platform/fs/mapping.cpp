// Read-only mappings of whole files. A view is the host's mapping of the file
// and stays valid until UnmapViewOfFile, after its mapping and file handles
// are closed; while it lasts the file counts as open.
#include <map>
#include <mutex>

#include <sys/mman.h>
#include <sys/stat.h>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"
#include "kernel_object.h"
#include "platform/fs/faults.h"
#include "platform/fs/file_object.h"
#include "platform/fs/fs_internal.h"

namespace handset::fs {

namespace {

// Holds the file object itself and not its handle, so the descriptor is there for MapViewOfFile
// after the caller closes the file handle. Both members are const, so they are read without a
// lock.
class MappingObject : public kernel::KernelObject {
public:
    MappingObject(std::shared_ptr<FileObject> fileIn, size_t sizeIn) : file(std::move(fileIn)), size(sizeIn) {}
    const char *TypeName() const override { return "mapping"; }
    const std::shared_ptr<FileObject> file;
    const size_t size;
};

struct View {
    size_t size;
    std::shared_ptr<FileObject> file; // keeps the file open while the view lasts
};

// Guards g_views, which is keyed by the address given to the caller. Live views never share an
// address, so mapping the same file twice makes two entries.
std::mutex g_viewsMutex;
std::map<const void *, View> g_views;

} // namespace

} // namespace handset::fs

using namespace handset::fs;

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name)
{
    CountCall();
    if (attributes != nullptr) HANDSET_UNSUPPORTED("CreateFileMappingW", "security attributes", ERROR_INVALID_PARAMETER, nullptr);
    if (protect != PAGE_READONLY)
        HANDSET_UNSUPPORTED("CreateFileMappingW", "a protection other than PAGE_READONLY", ERROR_INVALID_PARAMETER, nullptr);
    if (maximumSizeHigh != 0 || maximumSizeLow != 0)
        HANDSET_UNSUPPORTED("CreateFileMappingW", "a size other than the whole file", ERROR_INVALID_PARAMETER, nullptr);
    if (name != nullptr) HANDSET_UNSUPPORTED("CreateFileMappingW", "a named mapping", ERROR_INVALID_PARAMETER, nullptr);
    // On Win32 this value asks for memory with no file behind it, so it is told apart from a
    // handle that is merely bad.
    if (file == INVALID_HANDLE_VALUE)
        HANDSET_UNSUPPORTED("CreateFileMappingW", "a mapping without a file", ERROR_INVALID_PARAMETER, nullptr);
    auto object = handset::kernel::GetHandleObjectAs<FileObject>(file);
    if (!object) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Held to the end, so the checks, the fstat and the new handle all see the file object in one
    // state.
    std::lock_guard lock(object->mutex);
    if (DWORD dead = object->Alive()) {
        ::SetLastError(dead);
        return nullptr;
    }
    if (!(object->access & GENERIC_READ)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    FaultHit fault = TakeFault("CreateFileMappingW", object->handsetPath);
    if (fault.fail) {
        ::SetLastError(fault.error);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(object->fd, &st) != 0) {
        ::SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    // An empty file cannot be mapped, as on the handset.
    if (st.st_size == 0) {
        ::SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    // The size is fixed now; each view made from this mapping has this length, even if the file
    // grows later.
    HANDLE handle = handset::kernel::AddHandle(std::make_shared<MappingObject>(object, static_cast<size_t>(st.st_size)));
    ::SetLastError(ERROR_SUCCESS);
    return handle;
}

LPVOID MapViewOfFile(HANDLE fileMappingObject, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                     DWORD numberOfBytesToMap)
{
    CountCall();
    // This and the next check accept one form only: a read view from offset zero, with zero as the
    // length for the whole mapping.
    if (desiredAccess != FILE_MAP_READ)
        HANDSET_UNSUPPORTED("MapViewOfFile", "access other than FILE_MAP_READ", ERROR_INVALID_PARAMETER, nullptr);
    if (fileOffsetHigh != 0 || fileOffsetLow != 0 || numberOfBytesToMap != 0)
        HANDSET_UNSUPPORTED("MapViewOfFile", "a view other than the whole mapping", ERROR_INVALID_PARAMETER, nullptr);
    auto mapping = handset::kernel::GetHandleObjectAs<MappingObject>(fileMappingObject);
    if (!mapping) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    FaultHit fault = TakeFault("MapViewOfFile", mapping->file->handsetPath);
    if (fault.fail) {
        ::SetLastError(fault.error);
        return nullptr;
    }
    void *view = ::mmap(nullptr, mapping->size, PROT_READ, MAP_SHARED, mapping->file->fd, 0);
    if (view == MAP_FAILED) {
        ::SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    std::lock_guard lock(g_viewsMutex);
    // The view takes its own reference to the file, so closing the mapping handle ends neither.
    // The size is kept because munmap needs a length and the caller passes only an address.
    g_views[view] = View{mapping->size, mapping->file};
    return view;
}

// Takes the exact address MapViewOfFile returned; one inside the view is not found and fails with
// ERROR_INVALID_PARAMETER, as does a second call for the same view.
BOOL UnmapViewOfFile(LPCVOID baseAddress)
{
    CountCall();
    View view;
    {
        std::lock_guard lock(g_viewsMutex);
        auto found = g_views.find(baseAddress);
        if (found == g_views.end()) return Fail(ERROR_INVALID_PARAMETER);
        // The entry goes before the memory does. Were munmap first, another thread could be given
        // the same address and store its view there, and the erase would then drop that new entry.
        // Moving the view out also keeps the file reference until the function returns, so a last
        // release of the file happens after the unmapping and outside the lock.
        view = std::move(found->second);
        g_views.erase(found);
    }
    ::munmap(const_cast<void *>(baseAddress), view.size);
    return TRUE;
}
