// Posting, retrieving and dispatching messages. A thread retrieves, in this
// order: sends from other threads (run, not returned), posted messages
// (first in, first out), input, WM_QUIT once no posted message is left,
// WM_PAINT, WM_TIMER.
#include <algorithm>

#include "clock.h"
#include "message_sources.h"
#include "platform/ipc/device_windows.h"
#include "platform/ipc/program_channel.h"
#include "window_tree.h"

namespace handset::user {

// Moves messages from posters to the thread that owns the target window, with one lock over the
// queues and the window lookups. Posting appends to a queue and wakes it; RetrieveLocked takes one
// look for a matching message. GetMessageCore repeats that look and sleeps in between, while
// PeekMessageW gives up when nothing is found. DispatchMessageW then runs the window's procedure
// with the lock released. Paint, timer and quit messages are not stored but built at the moment of
// retrieval.
bool MatchesWindowFilter(HWND filter, HWND target)
{
    if (!filter) return true;
    if (target == filter) return true;
    Window *w = FindLocked(target);
    Window *f = FindLocked(filter);
    return w && f && IsDescendant(w, f);
}

namespace {

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // For a posted message this is the time of posting; for a paint, timer or quit message it is
    // the time of retrieval.
    m.time = GetTickCount();
    return m;
}

// Scans from the oldest entry, and entries that fail the filter keep their place. Without removal
// the same message is found again by the next look.
bool TakeFrom(std::deque<MSG> &messages, HWND filter, UINT filterMin, UINT filterMax, bool remove, MSG *out)
{
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if (!InRange(it->message, filterMin, filterMax) || !MatchesWindowFilter(filter, it->hwnd)) continue;
        *out = *it;
        if (remove) messages.erase(it);
        return true;
    }
    return false;
}

// Retry means a key filter consumed the message after it had left the queue. The lock was released
// meanwhile, so the caller must start a fresh look instead of reporting that nothing was there.
enum class Retrieved { Nothing, Message, Retry };

// One look at the queue in retrieval order. Lock held (released while sends
// and key filters run).
Retrieved RetrieveLocked(WmLock &lock, const std::shared_ptr<ThreadQueue> &queue, MSG *out, HWND filter,
                         UINT filterMin, UINT filterMax, bool remove)
{
    // Runs until no task is left. This comes before the queues are read because the lock may be
    // released during a task, and a task can itself post messages.
    while (RunOneTaskLocked(lock, queue)) {
    }
    if (TakeFrom(queue->posted, filter, filterMin, filterMax, remove, out)) return Retrieved::Message;

    // Brings key repeats up to the present before input is searched. WaitTimeLocked counts the
    // next repeat too, so a sleeping thread wakes in time to get here.
    QueueKeyRepeatsLocked(*queue, clock::Now());
    if (TakeFrom(queue->input, filter, filterMin, filterMax, remove, out)) {
        // Keys are offered only when removed; otherwise each peek at the same key would offer it
        // again. The filters work on the copy in out, so the queue may change while the lock is
        // released.
        if (remove && out->message >= WM_KEYFIRST && out->message <= WM_KEYLAST) {
            lock.unlock();
            bool taken = OfferToKeyFilters(*out);
            lock.lock();
            if (taken) return Retrieved::Retry;
        }
        return Retrieved::Message;
    }

    // WM_QUIT ends the loop of the thread, so only a loop over everything
    // takes it (a flush of key messages must not swallow it).
    if (queue->quit && queue->posted.empty() && !filter && InRange(WM_QUIT, filterMin, filterMax)) {
        *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0);
        // Clearing the flag delivers the quit once. A posted message that the caller's range
        // excludes still holds the quit back, since the posted list must be empty.
        if (remove) queue->quit = false;
        return Retrieved::Message;
    }

    if (InRange(WM_PAINT, filterMin, filterMax)) {
        // The remove flag plays no part here: taking the message does not mark the window as
        // painted, so it can be returned again until the window no longer needs painting.
        if (Window *w = NextPaintWindowLocked(*queue, filter)) {
            *out = MakeMessage(w->handle, WM_PAINT, 0, 0);
            return Retrieved::Message;
        }
    }

    if (InRange(WM_TIMER, filterMin, filterMax)) {
        Window *w = nullptr;
        Timer *t = nullptr;
        ULONGLONG now = clock::Now();
        if (NextDueTimerLocked(*queue, filter, now, &w, &t)) {
            *out = MakeMessage(w->handle, WM_TIMER, t->id, 0);
            // Counted from now and not from the missed due time, so late ticks are not made up: a
            // timer with interval 100, due at 1000 and taken at 1250, is next due at 1350. A peek
            // without removal leaves it due.
            if (remove) t->due = now + t->interval;
            return Retrieved::Message;
        }
    }
    return Retrieved::Nothing;
}

// Gives the time until the nearer of the next timer and the next key repeat: at 5000, with a timer
// at 5200 and a repeat at 5050, it is 50.
DWORD WaitTimeLocked(const ThreadQueue &queue)
{
    ULONGLONG next = std::min(EarliestTimerLocked(queue), NextKeyRepeatLocked(queue));
    if (next == kNever) return INFINITE;
    ULONGLONG now = clock::Now();
    // Must come before the subtraction, which is unsigned and would turn an overdue time into a
    // huge wait.
    if (next <= now) return 0;
    ULONGLONG wait = next - now;
    // INFINITE itself would mean sleeping with no timeout, so long waits stop one short of it.
    // Waking early does no harm, as the caller looks again and works out a new wait.
    return wait >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(wait);
}

// A null filter accepts every window; any other must exist and belong to the calling thread.
bool FilterWindowValid(HWND filter)
{
    if (!filter) return true;
    Window *w = FindLocked(filter);
    return w && OnOwnThread(w);
}

} // namespace

// The loop of GetMessageW, also for the layer's modal loops.
BOOL GetMessageCore(LPMSG message, HWND filter, UINT filterMin, UINT filterMax)
{
    WmLock lock;
    if (!FilterWindowValid(filter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // The shared pointer keeps the queue alive while the lock is released below.
    auto queue = CurrentQueueLocked();
    while (true) {
        Retrieved r = RetrieveLocked(lock, queue, message, filter, filterMin, filterMax, true);
        if (r == Retrieved::Message) return message->message == WM_QUIT ? FALSE : TRUE;
        if (r == Retrieved::Retry) continue;
        // Tasks and the wait run with the lock released, so the filter window may have been
        // destroyed since the last check. Without this test the thread could sleep for messages
        // that can no longer come.
        if (filter && !FilterWindowValid(filter)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        DWORD wait = WaitTimeLocked(*queue);
        // Changed only with the lock held, so a poster holding the lock sees a settled value.
        // After waking, the loop simply looks again, whatever the reason for the wake.
        queue->waiting = true;
        lock.unlock();
        WaitQueue(*queue, wait);
        lock.lock();
        queue->waiting = false;
    }
}

} // namespace handset::user

using namespace handset::user;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message points to data that is valid only during a send; a post returns before the
    // receiver has read it.
    if (message == WM_COPYDATA) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    if (window == HWND_BROADCAST)
        HANDSET_UNSUPPORTED("PostMessageW", "broadcasts", ERROR_INVALID_PARAMETER, FALSE);
    {
        WmLock lock;
        std::shared_ptr<ThreadQueue> queue;
        if (!window) {
            // A null window posts to the calling thread itself. DispatchMessageW ignores such a
            // message, so the thread's own loop has to handle it.
            queue = CurrentQueueLocked();
        } else if (Window *w = FindLocked(window)) {
            queue = w->queue;
        }
        if (queue) {
            queue->posted.push_back(MakeMessage(window, message, wParam, lParam));
            WakeQueue(*queue);
            return TRUE;
        }
    }
    // Reached only when this program has no such window; the lock has been released by now, before
    // other programs' windows are searched.
    handset::ipc::WindowRecord record;
    if (!handset::ipc::FindWindowRecord(HandleValue(window), &record)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A pointer has meaning only in the address space of the program that made it.
    if (handset::ipc::CarriesPointer(message))
        HANDSET_UNSUPPORTED("PostMessageW", "a message carrying a pointer to another program",
                            ERROR_INVALID_PARAMETER, FALSE);
    return handset::ipc::PostToProgram(record, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (threadId == 0) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    WmLock lock;
    // Every thread has a queue from its start: one that has not asked for a
    // message yet gets it now.
    auto queue = QueueForThreadLocked(threadId, ThreadIsLive(threadId));
    // A queue can still be found after it has stopped being alive; nothing may be added to it
    // then.
    if (!queue || !queue->alive) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    queue->posted.push_back(MakeMessage(nullptr, message, wParam, lParam));
    WakeQueue(*queue);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    WmLock lock;
    auto queue = CurrentQueueLocked();
    // Sets a flag instead of queueing, so messages posted later still come out before the quit.
    // Two calls before retrieval, with 1 and then 2, give a single WM_QUIT carrying 2.
    queue->quit = true;
    queue->quitCode = exitCode;
    WakeQueue(*queue);
}

BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    if (!message) HANDSET_UNSUPPORTED("GetMessageW", "a message record", ERROR_INVALID_PARAMETER, -1);
    return GetMessageCore(message, window, filterMin, filterMax);
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    if (!message) HANDSET_UNSUPPORTED("PeekMessageW", "a message record", ERROR_INVALID_PARAMETER, FALSE);
    if (remove & ~(PM_REMOVE | PM_NOYIELD))
        HANDSET_UNSUPPORTED("PeekMessageW", "flags beyond PM_NOREMOVE, PM_REMOVE, PM_NOYIELD",
                            ERROR_INVALID_PARAMETER, FALSE);
    WmLock lock;
    if (!FilterWindowValid(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto queue = CurrentQueueLocked();
    while (true) {
        // Uses the same look as GetMessageCore, so waiting sends are run even when the caller only
        // peeks.
        Retrieved r = RetrieveLocked(lock, queue, message, window, filterMin, filterMax, (remove & PM_REMOVE) != 0);
        if (r == Retrieved::Retry) continue;
        // WM_QUIT counts as a message and gives TRUE here, unlike in GetMessageW, so callers must
        // test for it themselves.
        return r == Retrieved::Message ? TRUE : FALSE;
    }
}

LRESULT DispatchMessageW(const MSG *message)
{
    if (!message) HANDSET_UNSUPPORTED("DispatchMessageW", "a message record", ERROR_INVALID_PARAMETER, 0);
    if (!message->hwnd) return 0;  // thread messages have no procedure
    if (message->message == WM_TIMER && message->lParam != 0)
        HANDSET_UNSUPPORTED("DispatchMessageW", "timer procedures", ERROR_INVALID_PARAMETER, 0);
    // Shared ownership keeps the window object alive through the call, even if the procedure
    // destroys the window.
    std::shared_ptr<Window> w;
    {
        WmLock lock;
        w = FindSharedLocked(message->hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // A procedure runs only on the thread that owns its window.
        if (!OnOwnThread(w.get())) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    }
    return CallProcedure(w, message->message, message->wParam, message->lParam);
}
