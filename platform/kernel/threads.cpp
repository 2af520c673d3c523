// Thread calls. Priorities use the handset's numbering and are recorded only:
// the host's scheduler is left alone (an unprivileged process could not
// raise a thread back).
#include <mutex>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "thread_object.h"
#include "wait_core.h"

using handset::kernel::ThreadObject;

// Honours: no security attributes, stack size 0, flags 0 or CREATE_SUSPENDED.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId)
{
    if (security) HANDSET_UNSUPPORTED("CreateThread", "security attributes", ERROR_INVALID_PARAMETER, NULL);
    if (stackSize != 0) HANDSET_UNSUPPORTED("CreateThread", "a stack size other than the default", ERROR_INVALID_PARAMETER, NULL);
    if (creationFlags & ~CREATE_SUSPENDED)
        HANDSET_UNSUPPORTED("CreateThread", "flags other than CREATE_SUSPENDED", ERROR_INVALID_PARAMETER, NULL);
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    const bool suspended = (creationFlags & CREATE_SUSPENDED) != 0;
    // A suspended thread starts out uncounted, since nothing runs until ResumeThread brings its
    // suspend count to zero and counts it there.
    auto thread = std::make_shared<ThreadObject>(true, start, parameter, suspended);
    auto &core = handset::kernel::TheCore();
    if (!suspended) {
        // Counted before it can run, so that settling waits for its start.
        std::lock_guard lock(core.lock);
        handset::kernel::CountRunningLocked(*thread);
    }
    // The count was taken before the start, so a failed start must give it back or settling would
    // wait for a thread that never runs. For a suspended thread UncountLocked finds nothing
    // counted and changes nothing, so one path serves both cases.
    if (!handset::kernel::StartHostThread(thread)) {
        std::lock_guard lock(core.lock);
        handset::kernel::UncountLocked(*thread);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    // Written only once the host thread has started; after a failure the caller's variable keeps
    // its old value.
    if (threadId) *threadId = thread->id;
    return handset::kernel::AddHandle(thread);
}

DWORD ResumeThread(HANDLE thread)
{
    auto object = handset::kernel::ThreadFromHandle(thread);
    if (!object) return 0xFFFFFFFFu;
    std::lock_guard lock(handset::kernel::TheCore().lock);
    const DWORD previous = object->suspendCount;
    // Only the step from 1 to 0 releases the thread. A count of 2 drops to 1, returns 2 and wakes
    // nobody; a count of 0 stays 0 and returns 0, so extra resumes are harmless.
    if (previous > 0 && --object->suspendCount == 0) {
        // Counted before the wake-up and under the same lock, so settling cannot see the thread as
        // idle between its release and its first step.
        handset::kernel::CountRunningLocked(*object);
        object->wake.notify_one();
    }
    return previous;
}

HANDLE GetCurrentThread() { return handset::kernel::kCurrentThreadPseudoHandle; }

DWORD GetCurrentThreadId() { return handset::kernel::CurrentThread().id; }

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = handset::kernel::ThreadFromHandle(thread);
    if (!object) return FALSE;
    std::lock_guard lock(handset::kernel::TheCore().lock);
    *exitCode = object->exitCode;
    return TRUE;
}

// Accepts 0-7 only.
BOOL SetThreadPriority(HANDLE thread, int priority)
{
    // The range test needs TIME_CRITICAL to be the lowest number and IDLE the highest: a smaller
    // value is more urgent. It comes before the handle look-up, so a bad priority is reported even
    // for a bad handle.
    if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE)
        HANDSET_UNSUPPORTED("SetThreadPriority", "a priority outside 0-7", ERROR_INVALID_PARAMETER, FALSE);
    auto object = handset::kernel::ThreadFromHandle(thread);
    if (!object) return FALSE;
    // The field is atomic, so neither this store nor the load in GetThreadPriority takes the core
    // lock.
    object->priority.store(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    auto object = handset::kernel::ThreadFromHandle(thread);
    if (!object) return THREAD_PRIORITY_ERROR_RETURN;
    return object->priority.load();
}
