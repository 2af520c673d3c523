/*
 * Holds the program's shared window state and carries calls between threads. Each thread that uses
 * windows has a queue; a send to another thread becomes a task on that thread's queue, and the
 * sender waits on its own queue's signal until the task is marked done. While waiting it runs
 * tasks sent to itself, so two threads can send to each other without a deadlock. Window
 * procedures and completion callbacks run with the lock released, while lookups and queue changes
 * need it. Functions that drop the lock in the middle take the WmLock itself and hand it back
 * locked.
 */
#include "wm_state.h"

#include <algorithm>
#include <atomic>

#include "gdi_surface.h"
#include "kernel_wait.h"
#include "window_teardown.h"

namespace handset::user {

// The queue's wake-up as a kernel waitable, so message waits are waits of the
// layer: virtual time ends their time-outs and settling sees them.
class QueueSignal final : public kernel::Waitable {
public:
    const char *TypeName() const override { return "message queue"; }
    bool IsSignalledFor(const kernel::ThreadObject &) const override { return signalled_.load(); }
    bool Acquire(kernel::ThreadObject &) override
    {
        // Consumes the wake-up. Several Set calls before a wait merge into one, so whoever wakes
        // must look at the queue again and not count signals.
        signalled_.store(false);
        return false;
    }
    void Set()
    {
        // Stored before Notify, so that a waiter checking at once sees the signal.
        signalled_.store(true);
        Notify();
    }

private:
    std::atomic<bool> signalled_{false};
};

WmState &State()
{
    // Never destroyed: threads may still end (and tidy their queues) while
    // the program's static objects go away.
    static WmState *state = new WmState;
    return *state;
}

void WmLock::lock()
{
    // The screen mutex comes first, then the state lock, and they are released in reverse. Code
    // that needs both must keep this order or two threads can block each other.
    gdi::ScreenMutex().lock();
    State().lock.lock();
    owns_ = true;
}

void WmLock::unlock()
{
    owns_ = false;
    State().lock.unlock();
    gdi::ScreenMutex().unlock();
}

std::uint32_t HandleValue(HWND window)
{
    auto value = reinterpret_cast<UINT_PTR>(window);
    // Handles are 32-bit values. A larger one gives 0, meaning no window, because cutting
    // 0x100000005 down to 5 could hit a different window.
    if (value > 0xFFFFFFFFu) return 0;
    return static_cast<std::uint32_t>(value);
}

std::shared_ptr<Window> FindSharedLocked(HWND window)
{
    std::uint32_t value = HandleValue(window);
    if (value == 0) return nullptr;
    auto &windows = State().windows;
    auto it = windows.find(value);
    // The map can still hold a window that is no longer live; it is treated as not found.
    if (it == windows.end() || !it->second->Live()) return nullptr;
    return it->second;
}

// The plain pointer is good only while the lock is held. Code that goes on after releasing it
// needs FindSharedLocked.
Window *FindLocked(HWND window) { return FindSharedLocked(window).get(); }

Window *CheckLocked(HWND window)
{
    Window *w = FindLocked(window);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

namespace {

// Ends the thread's part in the window system when the thread ends: its
// windows go (without messages: nothing is left to answer them), waiting
// senders get 0.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (queue) EndThreadQueue(queue);
    }
};
// Filled by CurrentQueueLocked, so a thread that never asked for its queue has nothing to end
// here.
thread_local QueueHolder t_queue;

} // namespace

// May also create the queue of a thread other than the caller; that thread picks up the same queue
// on its first CurrentQueueLocked.
std::shared_ptr<ThreadQueue> QueueForThreadLocked(DWORD threadId, bool create)
{
    auto &queues = State().queues;
    auto it = queues.find(threadId);
    if (it != queues.end()) return it->second;
    if (!create) return nullptr;
    auto queue = std::make_shared<ThreadQueue>();
    queue->threadId = threadId;
    queue->wake = std::make_shared<QueueSignal>();
    queues.emplace(threadId, queue);
    return queue;
}

// True for any id not listed as ended, including one that never had a queue.
bool ThreadIsLive(DWORD threadId)
{
    auto &ended = State().endedThreads;
    return std::find(ended.begin(), ended.end(), threadId) == ended.end();
}

std::shared_ptr<ThreadQueue> CurrentQueueLocked()
{
    if (t_queue.queue) return t_queue.queue;
    t_queue.queue = QueueForThreadLocked(GetCurrentThreadId(), true);
    return t_queue.queue;
}

std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name)
{
    if (!name) return nullptr;
    for (auto &c : State().classes) {
        // Tested before any string comparison, since such a name is an atom in a pointer's form
        // and must not be read as text.
        if (IS_INTRESOURCE(name)) {
            if (c->atom == static_cast<ATOM>(reinterpret_cast<UINT_PTR>(name))) return c;
        } else if (_wcsicmp(c->name.c_str(), name) == 0) {
            return c;
        }
    }
    return nullptr;
}

// Lists a window before its descendants, which EnumChildWindows counts on.
void CollectSubtree(Window *window, std::vector<Window *> &out)
{
    out.push_back(window);
    for (Window *child : window->children) CollectSubtree(child, out);
}

bool IsDescendant(const Window *window, const Window *ancestor)
{
    for (const Window *w = window ? window->parent : nullptr; w; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

Window *TopLevelOf(Window *window)
{
    while (window && window->parent) window = window->parent;
    return window;
}

bool IsVisibleChain(const Window *window)
{
    for (const Window *w = window; w; w = w->parent)
        if (!(w->style & WS_VISIBLE) || !w->Live()) return false;
    return true;
}

POINT ClientOriginLocked(const Window *window)
{
    POINT p{0, 0};
    // Each rect is relative to its parent, so the offsets add up: a child at (5, 7) in a window at
    // (10, 20) starts at (15, 27).
    for (const Window *w = window; w; w = w->parent) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

RECT ScreenRectLocked(const Window *window)
{
    POINT origin = ClientOriginLocked(window);
    return RECT{origin.x, origin.y, origin.x + (window->rect.right - window->rect.left),
                origin.y + (window->rect.bottom - window->rect.top)};
}

std::vector<Window *> &SiblingsLocked(Window *window)
{
    return window->parent ? window->parent->children : State().topLevel;
}

bool OnOwnThread(const Window *window)
{
    return window->queue && window->queue->threadId == GetCurrentThreadId();
}

LRESULT CallProcedure(const std::shared_ptr<Window> &window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure;
    {
        WmLock lock;
        if (!window->Live()) return 0;
        // Copied under the lock and called without it, so the procedure may send messages or
        // destroy the window. The shared pointer keeps the object in memory until the call
        // returns.
        procedure = window->procedure;
    }
    if (!procedure) return 0;
    return procedure(window->handle, message, wParam, lParam);
}

void WakeQueue(ThreadQueue &queue)
{
    if (queue.wake) queue.wake->Set();
}

// Call without the lock, or the thread meant to wake this one could not get in. A signal set
// before the wait starts is kept, so it is not missed.
void WaitQueue(ThreadQueue &queue, DWORD milliseconds)
{
    kernel::Waitable *object = queue.wake.get();
    kernel::WaitForObjects(&object, 1, milliseconds);
}

namespace {

void CompleteTaskLocked(QueueTask &task, LRESULT result)
{
    // The result is stored before done, and the waiter is woken last, so it finds both in place.
    task.result = result;
    task.done = true;
    if (task.waiter) WakeQueue(*task.waiter);
}

} // namespace

// Expects the lock held and returns, or throws, with it held. False means that there was nothing
// to run.
bool RunOneTaskLocked(WmLock &lock, const std::shared_ptr<ThreadQueue> &queue)
{
    if (queue->tasks.empty()) return false;
    std::shared_ptr<QueueTask> task = queue->tasks.front();
    // Removed before the lock is released, so that a nested wait inside the task does not run it a
    // second time.
    queue->tasks.pop_front();
    lock.unlock();
    LRESULT result = 0;
    try {
        result = task->run ? task->run() : 0;
    } catch (...) {
        // An error leaving a procedure goes on to the receiver's handler; the
        // sender must not wait for ever.
        lock.lock();
        CompleteTaskLocked(*task, 0);
        lock.unlock();
        if (task->completed) task->completed(0);
        lock.lock();
        throw;
    }
    lock.lock();
    CompleteTaskLocked(*task, result);
    if (task->completed) {
        lock.unlock();
        task->completed(result);
        lock.lock();
    }
    return true;
}

LRESULT WaitForTaskLocked(WmLock &lock, const std::shared_ptr<ThreadQueue> &me,
                          const std::shared_ptr<QueueTask> &task)
{
    me->waitingFor.push_back(task);
    struct Forget {
        WmLock &lock;
        const std::shared_ptr<ThreadQueue> &me;
        const std::shared_ptr<QueueTask> &task;
        // Also runs when a served task throws, so the list does not keep a task that nobody waits
        // for.
        ~Forget()
        {
            if (!lock.owns_lock()) lock.lock();
            auto &v = me->waitingFor;
            v.erase(std::remove(v.begin(), v.end(), task), v.end());
        }
    } forget{lock, me, task};
    while (!task->done) {
        // The waiting sender serves sends to itself meanwhile.
        if (RunOneTaskLocked(lock, me)) continue;
        lock.unlock();
        WaitQueue(*me, INFINITE);
        lock.lock();
    }
    return task->result;
}

LRESULT RunOnThread(const std::shared_ptr<ThreadQueue> &queue, std::function<LRESULT()> run, bool wait)
{
    WmLock lock;
    auto me = CurrentQueueLocked();
    // A thread's call to itself runs at once; queued, it would wait for a task that only it can
    // run.
    if (queue == me) {
        lock.unlock();
        return run();
    }
    if (!queue->alive) return 0;
    auto task = std::make_shared<QueueTask>();
    task->run = std::move(run);
    // Without a waiter, finishing the task wakes nobody.
    if (wait) task->waiter = me;
    queue->tasks.push_back(task);
    WakeQueue(*queue);
    if (!wait) return 0;
    return WaitForTaskLocked(lock, me, task);
}

LRESULT SendToWindow(const std::shared_ptr<Window> &window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> queue;
    {
        WmLock lock;
        if (!window->Live()) return 0;
        queue = window->queue;
    }
    // The lambda holds the window by shared pointer while the task is queued. CallProcedure checks
    // again that it is live, since it may go before its turn comes.
    return RunOnThread(queue, [window, message, wParam, lParam] {
        return CallProcedure(window, message, wParam, lParam);
    }, true);
}

// Waiting senders wake with 0. The tasks are returned so that the caller can pass them to
// RunCompletions after releasing the lock.
std::vector<std::shared_ptr<QueueTask>> FailPendingTasksLocked(ThreadQueue &queue)
{
    std::vector<std::shared_ptr<QueueTask>> failed(queue.tasks.begin(), queue.tasks.end());
    queue.tasks.clear();
    for (auto &task : failed) CompleteTaskLocked(*task, 0);
    return failed;
}

void RunCompletions(const std::vector<std::shared_ptr<QueueTask>> &tasks)
{
    for (auto &task : tasks)
        if (task->completed) task->completed(task->result);
}

} // namespace handset::user
