// Mutexes within the process: recursive ownership, release by the owner
// only, abandonment when the owner ends.
#include <algorithm>
#include <mutex>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "object_names.h"
#include "thread_object.h"
#include "wait_core.h"

namespace handset::kernel {
namespace {

class MutexObject final : public Waitable, public std::enable_shared_from_this<MutexObject> {
public:
    const char *TypeName() const override { return "mutex"; }
    bool IsSignalledFor(const ThreadObject &waiter) const override { return !owner_ || owner_ == &waiter; }
    bool Acquire(ThreadObject &waiter) override
    {
        if (owner_ == &waiter) {
            ++recursion_;
            return false;
        }
        owner_ = &waiter;
        recursion_ = 1;
        waiter.ownedMutexes.push_back(shared_from_this());
        const bool abandoned = abandoned_;
        abandoned_ = false;
        return abandoned;
    }

    // Lock held.
    bool ReleaseLocked(ThreadObject &caller)
    {
        if (owner_ != &caller) return false;
        if (--recursion_ == 0) {
            owner_ = nullptr;
            DropFrom(caller);
            NotifyLocked();
        }
        return true;
    }

    // The owner ended while holding it. Lock held.
    void AbandonLocked()
    {
        owner_ = nullptr;
        recursion_ = 0;
        abandoned_ = true;
        NotifyLocked();
    }

private:
    void DropFrom(ThreadObject &thread)
    {
        auto &owned = thread.ownedMutexes;
        auto found = std::find_if(owned.begin(), owned.end(), [this](const auto &object) { return object.get() == this; });
        if (found != owned.end()) owned.erase(found);
    }

    // Under the wait lock. owner_ is never dangling: an owner that ends
    // abandons what it owns first.
    ThreadObject *owner_ = nullptr;
    DWORD recursion_ = 0;
    bool abandoned_ = false;
};

} // namespace

void AbandonMutexesLocked(ThreadObject &thread)
{
    // Each abandonment may hand the mutex to a waiter at once; take the list
    // first so that the waiter's new entries are not ours.
    std::vector<std::shared_ptr<KernelObject>> owned;
    owned.swap(thread.ownedMutexes);
    for (auto &object : owned) static_cast<MutexObject &>(*object).AbandonLocked();
}

} // namespace handset::kernel

using handset::kernel::MutexObject;

// Honours: no security attributes. A name is device-wide for ERROR_ALREADY_EXISTS; waits stay in-program.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name)
{
    if (security) HANDSET_UNSUPPORTED("CreateMutexW", "security attributes", ERROR_INVALID_PARAMETER, NULL);
    return handset::kernel::CreateNamedObject(
        name, [](const handset::kernel::KernelObject &object) { return dynamic_cast<const MutexObject *>(&object) != nullptr; },
        [&] {
            auto mutex = std::make_shared<MutexObject>();
            if (initialOwner) {
                std::lock_guard lock(handset::kernel::TheCore().lock);
                mutex->Acquire(handset::kernel::CurrentThread());
            }
            return mutex;
        },
        handset::kernel::NameScope::Device);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    auto object = handset::kernel::GetHandleObjectAs<MutexObject>(mutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    handset::kernel::ThreadObject &caller = handset::kernel::CurrentThread();
    std::lock_guard lock(handset::kernel::TheCore().lock);
    if (!object->ReleaseLocked(caller)) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
