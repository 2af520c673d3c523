// The handset's wait calls over the one wait of the kernel.
#include <sched.h>

#include <array>
#include <memory>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "kernel_wait.h"

namespace {

// The waitable object behind a handle; null with ERROR_INVALID_HANDLE for a
// bad handle or one that cannot be waited on.
std::shared_ptr<handset::kernel::Waitable> WaitableFromHandle(HANDLE handle)
{
    auto object = handset::kernel::GetHandleObjectAs<handset::kernel::Waitable>(handle);
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    auto waitable = WaitableFromHandle(object);
    if (!waitable) return WAIT_FAILED;
    handset::kernel::Waitable *objects[] = {waitable.get()};
    return handset::kernel::WaitForObjects(objects, 1, milliseconds);
}

// Honours: 1-64 handles, waitAll FALSE.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE *objects, BOOL waitAll, DWORD milliseconds)
{
    if (waitAll) HANDSET_UNSUPPORTED("WaitForMultipleObjects", "waiting for all (the handset has no wait-all)", ERROR_INVALID_PARAMETER, WAIT_FAILED);
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !objects)
        HANDSET_UNSUPPORTED("WaitForMultipleObjects", "a count outside 1-64 or no handles", ERROR_INVALID_PARAMETER, WAIT_FAILED);
    std::array<std::shared_ptr<handset::kernel::Waitable>, MAXIMUM_WAIT_OBJECTS> held;
    std::array<handset::kernel::Waitable *, MAXIMUM_WAIT_OBJECTS> waitables{};
    for (DWORD i = 0; i < count; ++i) {
        held[i] = WaitableFromHandle(objects[i]);
        if (!held[i]) return WAIT_FAILED;
        waitables[i] = held[i].get();
    }
    return handset::kernel::WaitForObjects(waitables.data(), count, milliseconds);
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    handset::kernel::WaitForObjects(nullptr, 0, milliseconds);
}
