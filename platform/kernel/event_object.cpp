// Events: auto reset (one waiter takes the signal) and manual reset.
#include <mutex>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "object_names.h"
#include "wait_core.h"

namespace handset::kernel {
namespace {

// The signal is a single flag, not a count: two Set calls with no wait between them leave one
// signal. IsSignalledFor and Acquire take no lock themselves and rely on the wait code holding it.
class EventObject final : public Waitable {
public:
    EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    const char *TypeName() const override { return "event"; }
    bool IsSignalledFor(const ThreadObject &) const override { return signalled_; }
    bool Acquire(ThreadObject &) override
    {
        // Taking the signal clears it for an auto-reset event; a manual one stays set until Reset.
        // The result tells of abandonment, as in MutexObject, and an event has no owner to abandon
        // it.
        if (!manualReset_) signalled_ = false;
        return false;
    }

    void Set()
    {
        std::lock_guard lock(TheCore().lock);
        signalled_ = true;
        NotifyLocked();
    }
    void Reset()
    {
        std::lock_guard lock(TheCore().lock);
        signalled_ = false;
    }

private:
    const bool manualReset_;
    bool signalled_;  // under the wait lock
};

std::shared_ptr<EventObject> EventFromHandle(HANDLE handle)
{
    // The shared pointer keeps the event alive through the call even if another thread closes the
    // handle meanwhile.
    auto event = GetHandleObjectAs<EventObject>(handle);
    if (!event) SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

} // namespace
} // namespace handset::kernel

using handset::kernel::EventObject;

// Honours: no security attributes.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (security) HANDSET_UNSUPPORTED("CreateEventW", "security attributes", ERROR_INVALID_PARAMETER, NULL);
    // The two flags count only when a new event is made; an existing one of that name keeps its
    // own mode and state.
    return handset::kernel::CreateNamedObject(
        name, [](const handset::kernel::KernelObject &object) { return dynamic_cast<const EventObject *>(&object) != nullptr; },
        [&] { return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE); });
}

BOOL SetEvent(HANDLE event)
{
    auto object = handset::kernel::EventFromHandle(event);
    if (!object) return FALSE;
    object->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    auto object = handset::kernel::EventFromHandle(event);
    if (!object) return FALSE;
    object->Reset();
    return TRUE;
}
