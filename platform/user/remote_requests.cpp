/*
 * Carries requests from other programs to this program's windows, and lets a thread here wait for
 * another program without going deaf. Posts and invalidations are finished on the calling thread
 * through the ordinary API. Sends, updates and foreground changes become tasks in the queue of the
 * window's thread, which pass their result to done. WaitServingSends uses the same kind of task
 * the other way round: a helper thread completes it and wakes the waiting queue.
 */
#include "remote_requests.h"

#include <thread>

#include "activation.h"
#include "window_tree.h"

namespace handset::user {

namespace {

std::shared_ptr<Window> Find(std::uint32_t window)
{
    WmLock lock;
    return FindSharedLocked(HandleFrom(window));
}

// Queues work on the window's thread; done gets its result, or 0 at once
// when the window is gone or its thread ended.
void OnWindowThread(const std::shared_ptr<Window> &w, std::function<LRESULT()> run,
                    std::function<void(LRESULT)> done)
{
    {
        WmLock lock;
        // The checks and the push happen under one lock, so no other holder of it can end the
        // window or its thread in between.
        if (w && w->Live() && w->queue && w->queue->alive) {
            auto task = std::make_shared<QueueTask>();
            task->run = std::move(run);
            task->completed = std::move(done);
            w->queue->tasks.push_back(task);
            WakeQueue(*w->queue);
            return;
        }
    }
    // Reached only when nothing was queued, so done has not been moved from. It runs on the
    // calling thread, with the lock released.
    done(0);
}

} // namespace

bool PostFromOtherProgram(std::uint32_t window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Find(window)) return false;
    return PostMessageW(HandleFrom(window), message, wParam, lParam) != FALSE;
}

void SendFromOtherProgram(std::uint32_t window, UINT message, WPARAM wParam, LPARAM lParam,
                          const CopyDataPayload *copyData, std::function<void(LRESULT)> done)
{
    auto w = Find(window);
    if (!copyData) {
        OnWindowThread(w, [w, message, wParam, lParam] { return CallProcedure(w, message, wParam, lParam); },
                       std::move(done));
        return;
    }
    // The receiver sees its own copy: exactly the bytes sent and two zero
    // bytes after them (not counted), so text without its NUL cannot run on;
    // no bytes give lpData NULL. Valid for the length of the call.
    struct Copy {
        COPYDATASTRUCT record{};
        std::vector<BYTE> bytes;
    };
    // Shared with the task, because the call runs after this function has returned and lpData
    // points into these bytes.
    auto copy = std::make_shared<Copy>();
    copy->bytes = copyData->bytes;
    // Counted before the zero bytes go on: 3 bytes sent give cbData 3 and a buffer of 5.
    std::size_t count = copy->bytes.size();
    copy->bytes.push_back(0);
    copy->bytes.push_back(0);
    copy->record.dwData = copyData->dwData;
    copy->record.cbData = static_cast<DWORD>(count);
    // Taken after the last push_back, which may move the buffer.
    copy->record.lpData = count ? copy->bytes.data() : nullptr;
    OnWindowThread(w, [w, wParam, copy] {
        return CallProcedure(w, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&copy->record));
    }, std::move(done));
}

bool InvalidateFromOtherProgram(std::uint32_t window, const RECT *rect, bool erase)
{
    // InvalidateRect looks for handles it does not know in other programs, so a window that is
    // gone has to be refused here or the request would travel on.
    if (!Find(window)) return false;
    return InvalidateRect(HandleFrom(window), rect, erase ? TRUE : FALSE) != FALSE;
}

void UpdateFromOtherProgram(std::uint32_t window, std::function<void(LRESULT)> done)
{
    auto w = Find(window);
    OnWindowThread(w, [window] { return LRESULT(UpdateWindow(HandleFrom(window))); }, std::move(done));
}

void ForegroundFromOtherProgram(std::uint32_t window, bool withOwned, std::function<void(LRESULT)> done)
{
    auto w = Find(window);
    OnWindowThread(w, [window, withOwned] {
        ForegroundForOtherProgram(window, withOwned);
        // The 1 tells the requester that the window's thread did the work; 0 comes from
        // OnWindowThread when the window is gone.
        return LRESULT(1);
    }, std::move(done));
}

void DeactivateFromOtherProgram(std::uint32_t old, std::uint32_t next) { DeactivateForOtherProgram(old, next); }

LRESULT WaitServingSends(std::function<LRESULT()> work)
{
    // Held from here into the wait. The helper needs the same lock to set done, so it cannot
    // finish and wake the queue before this thread has begun to wait.
    WmLock lock;
    auto me = CurrentQueueLocked();
    auto task = std::make_shared<QueueTask>();
    task->waiter = me;
    // work runs without the lock. The thread is detached, so it holds its own reference to the
    // task and owns work.
    std::thread([task, work = std::move(work)] {
        LRESULT result = work();
        WmLock inner;
        task->result = result;
        task->done = true;
        WakeQueue(*task->waiter);
    }).detach();
    return WaitForTaskLocked(lock, me, task);
}

} // namespace handset::user
