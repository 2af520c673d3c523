/*
 * Gives each thread a ThreadObject and carries it from start to end. For a layer-made thread,
 * StartHostThread passes the object to RunLayerThread, which waits out any suspension, runs the
 * start routine and ends the object. Other threads get theirs on the first CurrentThread call, and
 * the thread-local holder ends it when the thread exits. Both paths meet in EndThreadLocked, which
 * needs the wait lock.
 */
#include "thread_object.h"

#include <pthread.h>

#include "handset/errors.h"
#include "wait_core.h"

namespace handset::kernel {
namespace {

DWORD NextThreadId()
{
    // Ids begin at 0x100, then 0x101 and so on. Only uniqueness matters, so relaxed order is
    // enough.
    static std::atomic<DWORD> next{0x100};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Holds the calling thread's object. For a thread the layer did not make it
// is made on first use and ends with the thread.
struct ThreadHolder {
    std::shared_ptr<ThreadObject> self;
    ~ThreadHolder();
};

thread_local ThreadObject *t_current = nullptr;
thread_local ThreadHolder t_holder;

ThreadHolder::~ThreadHolder()
{
    // A layer-made thread has already ended its object in RunLayerThread, with its real exit code.
    if (self && !self->layerMade) {
        std::lock_guard lock(TheCore().lock);
        EndThreadLocked(*self, 0);
    }
    t_current = nullptr;
}

void *RunLayerThread(void *argument)
{
    std::shared_ptr<ThreadObject> self = std::move(*static_cast<std::shared_ptr<ThreadObject> *>(argument));
    delete static_cast<std::shared_ptr<ThreadObject> *>(argument);
    t_holder.self = self;
    t_current = self.get();
    {
        // A suspended thread already exists on the host; it sleeps here until its suspend count is
        // 0.
        std::unique_lock lock(TheCore().lock);
        self->wake.wait(lock, [&] { return self->suspendCount == 0; });
    }
    // Nothing here catches: an error thrown out of the start routine must
    // reach the terminate handler with its stack intact.
    const DWORD exitCode = self->start(self->parameter);
    {
        std::lock_guard lock(TheCore().lock);
        EndThreadLocked(*self, exitCode);
    }
    t_current = nullptr;
    t_holder.self.reset();
    return nullptr;
}

} // namespace

ThreadObject::ThreadObject(bool layerMade, LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
    : id(NextThreadId()), layerMade(layerMade), start(start), parameter(parameter), suspendCount(suspended ? 1 : 0)
{
}

ThreadObject &CurrentThread()
{
    if (t_current) return *t_current;
    return *CurrentThreadShared();
}

std::shared_ptr<ThreadObject> CurrentThreadShared()
{
    if (!t_holder.self) {
        t_holder.self = std::make_shared<ThreadObject>(false, nullptr, nullptr, false);
        t_current = t_holder.self.get();
    }
    return t_holder.self;
}

DWORD ThreadId(const ThreadObject &thread) { return thread.id; }

bool StartHostThread(const std::shared_ptr<ThreadObject> &thread)
{
    if (ConsumeThreadStartFailure()) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    // No one joins the host thread; waits go through the ThreadObject.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // This heap copy keeps the object alive until the new thread takes it over and deletes it. If
    // the start fails, it is deleted below.
    auto *argument = new std::shared_ptr<ThreadObject>(thread);
    pthread_t host;
    const int failed = pthread_create(&host, &attributes, RunLayerThread, argument);
    pthread_attr_destroy(&attributes);
    if (failed) {
        delete argument;
        return false;
    }
    return true;
}

void EndThreadLocked(ThreadObject &thread, DWORD exitCode)
{
    if (thread.ended) return;
    thread.exitCode = exitCode;
    thread.ended = true;
    // The mutexes are abandoned before the thread's waiters are notified, under one lock, so
    // whoever sees the thread ended finds them abandoned.
    AbandonMutexesLocked(thread);
    thread.NotifyEndedLocked();
    UncountLocked(thread);
}

std::shared_ptr<ThreadObject> ThreadFromHandle(HANDLE handle)
{
    std::shared_ptr<ThreadObject> thread = GetHandleObjectAs<ThreadObject>(handle);
    if (!thread) SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}

} // namespace handset::kernel
