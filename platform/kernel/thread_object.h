// The object behind a thread: made by CreateThread, or on first use for a
// thread the layer did not make (std::thread, a library's threads).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <vector>

#include "handset/kernel.h"
#include "kernel_wait.h"

namespace handset::kernel {

class ThreadObject final : public Waitable {
public:
    ThreadObject(bool layerMade, LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended);

    const char *TypeName() const override { return "thread"; }
    bool IsSignalledFor(const ThreadObject &) const override { return ended; }

    const DWORD id;
    const bool layerMade;
    const LPTHREAD_START_ROUTINE start;
    const LPVOID parameter;
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};

    // Under the wait lock.
    DWORD suspendCount;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    bool counted = false;  // counts as running for settling
    std::vector<std::shared_ptr<KernelObject>> ownedMutexes;

    // The thread's own wake-up: it waits on this with the wait lock.
    std::condition_variable wake;

    // Releases the waits on the thread once it has ended. Lock held.
    void NotifyEndedLocked() { NotifyLocked(); }
};

// The value of GetCurrentThread().
inline HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// The calling thread's object, shared (the pseudo-handle resolves to it).
std::shared_ptr<ThreadObject> CurrentThreadShared();

// Starts a host thread for a layer-made object (suspended or not).
// False when the host refuses, or the start-failure hook says so.
bool StartHostThread(const std::shared_ptr<ThreadObject> &thread);

// True when the test hook has a start failure pending; uses it up.
bool ConsumeThreadStartFailure();

// A thread ends: result stored, owned mutexes abandoned, waiters released.
void EndThreadLocked(ThreadObject &thread, DWORD exitCode);

// Abandons every mutex the thread still owns (mutex_object.cpp). Lock held.
void AbandonMutexesLocked(ThreadObject &thread);

// The thread behind a handle, the pseudo-handle included; null with
// ERROR_INVALID_HANDLE otherwise.
std::shared_ptr<ThreadObject> ThreadFromHandle(HANDLE handle);

} // namespace handset::kernel
