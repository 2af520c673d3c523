#include "object_names.h"

#include <map>
#include <mutex>
#include <string>

#include "handset/errors.h"
#include "handset/kernel.h"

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

} // namespace

HANDLE CreateNamedObject(LPCWSTR name, const std::function<bool(const KernelObject &)> &sameKind,
                         const std::function<std::shared_ptr<KernelObject>()> &make)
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
    std::shared_ptr<KernelObject> object;
    bool existed = false;
    {
        std::lock_guard lock(names.lock);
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
            entry = object;
        }
    }
    HANDLE handle = AddHandle(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

} // namespace handset::kernel
