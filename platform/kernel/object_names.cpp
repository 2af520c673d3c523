/*
 * Maps names to live objects through weak pointers, so a name alone keeps nothing alive.
 * CreateNamedObject looks up, makes and enters an object under one lock, so two callers can't both
 * make the same name. For device scope, hooks claim the name outside the process, and the
 * pointer's deleter gives it back.
 */
#include "object_names.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "handset/errors.h"
#include "handset/kernel.h"
#include "kernel_names.h"

namespace handset::kernel {
namespace {

struct Names {
    std::mutex lock;
    // Names are case-sensitive, as the handset's object names are. An entry
    // whose object died is free again.
    std::map<std::u16string, std::weak_ptr<KernelObject>> objects;
};

Names &TheNames()
{
    static Names *names = new Names;
    return *names;
}

std::atomic<DeviceNameHold> g_hold{nullptr};
std::atomic<DeviceNameRelease> g_release{nullptr};

// The named object as the handle table holds it: when the last holder lets
// go, the device-wide name is given back, then the object goes.
std::shared_ptr<KernelObject> HoldingDeviceName(std::shared_ptr<KernelObject> object, std::u16string key)
{
    // Same object, second reference count: the deleter owns the original pointer and drops it only
    // after the release hook has run.
    KernelObject *raw = object.get();
    return std::shared_ptr<KernelObject>(raw, [object = std::move(object), key = std::move(key)](KernelObject *) mutable {
        if (DeviceNameRelease release = g_release.load())
            release(key);
        object.reset();
    });
}

} // namespace

void SetDeviceNameHooks(DeviceNameHold hold, DeviceNameRelease release)
{
    g_hold.store(hold);
    g_release.store(release);
}

HANDLE CreateNamedObject(LPCWSTR name, const std::function<bool(const KernelObject &)> &sameKind,
                         const std::function<std::shared_ptr<KernelObject>()> &make, NameScope scope)
{
    if (!name) {
        HANDLE handle = AddHandle(make());
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    std::u16string key(name);
    if (key.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return NULL;
    }
    Names &names = TheNames();
    // Declared outside the locked block, so a last reference dropped on the failure path runs its
    // deleter after the lock is released.
    std::shared_ptr<KernelObject> object;
    bool existed = false;
    {
        std::lock_guard lock(names.lock);
        // An unknown name gets an empty entry here, which lock() treats just like one whose object
        // has died.
        std::weak_ptr<KernelObject> &entry = names.objects[key];
        object = entry.lock();
        if (object) {
            if (!sameKind(*object)) {
                SetLastError(ERROR_INVALID_HANDLE);
                return NULL;
            }
            existed = true;
        } else {
            object = make();
            if (scope == NameScope::Device) {
                if (DeviceNameHold hold = g_hold.load()) {
                    // Another program may hold the name although the object is new here, so
                    // `existed` can be true on this path too.
                    existed = hold(key);
                    object = HoldingDeviceName(std::move(object), key);
                }
            }
            entry = object;
        }
    }
    HANDLE handle = AddHandle(std::move(object));
    // Set last, so that nothing done while making the object or its handle shows through.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

} // namespace handset::kernel
