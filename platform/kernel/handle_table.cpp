// The one table of kernel handles: threads, events, mutexes, files,
// searches, mappings and devices.
#include <mutex>
#include <unordered_map>

#include "handset/errors.h"
#include "handset/kernel.h"
#include "kernel_object.h"
#include "thread_object.h"

namespace handset::kernel {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<UINT_PTR, std::shared_ptr<KernelObject>> objects;
    // Values only grow, so a closed handle stays invalid; multiples of 4 from
    // 0x1000 never meet NULL, INVALID_HANDLE_VALUE or the pseudo-handles.
    UINT_PTR next = 0x1000;
};

HandleTable &Table()
{
    static HandleTable *table = new HandleTable;
    return *table;
}

} // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable &table = Table();
    std::lock_guard lock(table.lock);
    const UINT_PTR value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> GetHandleObject(HANDLE handle)
{
    if (handle == kCurrentThreadPseudoHandle) return CurrentThreadShared();
    HandleTable &table = Table();
    {
        std::lock_guard lock(table.lock);
        auto found = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
        if (found != table.objects.end()) return found->second;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL CloseKernelHandle(HANDLE handle)
{
    if (handle == kCurrentThreadPseudoHandle) return TRUE;
    std::shared_ptr<KernelObject> object;
    {
        HandleTable &table = Table();
        std::lock_guard lock(table.lock);
        auto found = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
        if (found != table.objects.end()) {
            object = std::move(found->second);
            table.objects.erase(found);
        }
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The object may die here, outside the table's lock.
    return object->OnHandleClosed();
}

} // namespace handset::kernel

BOOL CloseHandle(HANDLE object) { return handset::kernel::CloseKernelHandle(object); }
