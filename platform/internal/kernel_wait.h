// Waiting inside the layer: the base of every object a thread can wait on
// (threads, events, mutexes here; a thread's message queue in the window
// system), and the one wait that WaitForSingleObject, WaitForMultipleObjects,
// Sleep and later message waits share. Its time-outs run on the platform
// clock (clock.h), so virtual time and "advance and settle" see them.
#pragma once

#include <cstddef>
#include <vector>

#include "handset/types.h"
#include "kernel_object.h"

namespace handset::kernel {

// One per thread that uses the layer, made by CreateThread or not (made on
// first use). It is the object behind the thread's handle.
class ThreadObject;

// The calling thread's object.
ThreadObject &CurrentThread();
DWORD ThreadId(const ThreadObject &thread);

struct WaitBlock;

class Waitable : public KernelObject {
public:
    ~Waitable() override;

    // Called with the wait lock held: would a wait of `waiter` on this object
    // end now? State it reads changes under the wait lock, or is atomic and
    // followed by Notify().
    virtual bool IsSignalledFor(const ThreadObject &waiter) const = 0;
    // Called with the wait lock held, right after IsSignalledFor said yes for
    // the waiter whose wait ends on this object: takes the signal (an
    // auto-reset event clears, a mutex becomes owned). True when the wait
    // ends as abandoned.
    virtual bool Acquire(ThreadObject &waiter)
    {
        (void)waiter;
        return false;
    }

    // The object may have become signalled: ends the waits it now satisfies,
    // oldest first. Call it after the change, holding no lock that
    // IsSignalledFor takes (the wait lock comes first).
    void Notify();

protected:
    // The same for objects whose state changes under the wait lock.
    void NotifyLocked();

private:
    friend struct WaitCoreAccess;
    std::vector<WaitBlock *> waiters_;
};

// Waits until one of the objects is signalled for the calling thread (the
// lowest index wins) or the time-out passes on the platform clock: returns
// WAIT_OBJECT_0 + index, WAIT_ABANDONED_0 + index or WAIT_TIMEOUT. count may
// be 0 (a pure time-out; INFINITE then never returns). The caller keeps the
// objects alive for the wait.
DWORD WaitForObjects(Waitable *const *objects, std::size_t count, DWORD milliseconds);

} // namespace handset::kernel
