// Destroying windows: from anywhere on the window's thread, also inside its
// own handler or a modal loop running for it. IsWindow is FALSE once
// DestroyWindow returns; the object itself lives until the outermost call
// into its procedure has returned (the callers hold it).
#include <algorithm>
#include <unordered_set>

#include "activation.h"
#include "layer_hooks.h"
#include "platform/ipc/device_windows.h"
#include "screen.h"
#include "window_teardown.h"
#include "window_tree.h"

// The shell's records travel inside WM_FILECHANGEINFO posts; without the
// shell in the layer there are none to free.
namespace handset::shell {
// A weak function without a definition has a null address, which lets this code link whether or
// not the shell is present. The address must be tested before each use.
void ReleaseDroppedMessage(UINT message, WPARAM wParam, LPARAM lParam) __attribute__((weak));
}

namespace handset::user {

void ReleaseDropped(const std::deque<MSG> &messages)
{
    if (!handset::shell::ReleaseDroppedMessage) return;
    for (const MSG &m : messages) handset::shell::ReleaseDroppedMessage(m.message, m.wParam, m.lParam);
}

namespace {

// Removes the messages of the given windows from the queues of all threads, not just the owner's.
// Thread messages, which have a null hwnd, are kept.
void DropMessagesLocked(const std::unordered_set<HWND> &gone)
{
    auto drop = [&](std::deque<MSG> &messages) {
        // The partition keeps the order of the surviving messages and moves the others to the
        // tail. With A gone, [A1, B1, A2] becomes [B1, A1, A2]; A1 and A2 are released first and
        // then erased.
        auto kept = std::stable_partition(messages.begin(), messages.end(),
                                          [&](const MSG &m) { return !(m.hwnd && gone.count(m.hwnd)); });
        ReleaseDropped(std::deque<MSG>(kept, messages.end()));
        messages.erase(kept, messages.end());
    };
    for (auto &entry : State().queues) {
        drop(entry.second->posted);
        drop(entry.second->input);
    }
}

} // namespace

// The caller holds the lock. Windows already dead are left out of the result, so a handle is not
// reported twice; callers pass the result to NotifyDestroyed once they have let go of the lock.
std::vector<HWND> RetireWindowsLocked(const std::vector<Window *> &windows)
{
    auto &state = State();
    std::unordered_set<HWND> gone;
    std::vector<Window *> survivorsToPublish;
    for (Window *w : windows) {
        if (w->state == WindowState::Dead) continue;
        gone.insert(w->handle);
    }
    for (Window *w : windows) {
        if (w->state == WindowState::Dead) continue;
        w->state = WindowState::Dead;
        // Once the last window of a class is retired, UnregisterClassW can succeed.
        if (w->windowClass) w->windowClass->windows--;
        Window *parent = w->parent;
        UnlinkLocked(w);
        if (parent && parent->Live()) survivorsToPublish.push_back(parent);
        w->timers.clear();
        w->update.Clear();
        handset::ipc::UnpublishWindow(HandleValue(w->handle));
    }
    DropMessagesLocked(gone);
    // No pointers into the tree stay behind in objects that callers still hold.
    for (Window *w : windows) {
        w->parent = nullptr;
        w->owner = nullptr;
        w->children.clear();
        w->lastActivePopup = nullptr;
    }
    // Dropping the map's reference may free the object, so this comes after the loops above that
    // still read the windows.
    for (Window *w : windows) state.windows.erase(HandleValue(w->handle));
    for (Window *p : survivorsToPublish)
        for (Window *c : p->children) PublishLocked(c);
    for (Window *t : state.topLevel) PublishLocked(t);
    return std::vector<HWND>(gone.begin(), gone.end());
}

// Works in stages: owned windows, activation, hiding, messages, and finally retiring. The lock is
// released between stages because handlers run there, so the window's state has to be tested again
// afterwards.
void DestroyWindowCore(const std::shared_ptr<Window> &window)
{
    // Owned windows go first, on their own threads.
    std::vector<std::shared_ptr<Window>> owned;
    {
        WmLock lock;
        if (window->state != WindowState::Alive) return;
        // Only directly owned windows are gathered; the recursive call deals with those they own
        // in turn. Shared pointers are taken because the top-level list changes while these
        // windows go.
        for (Window *t : State().topLevel)
            if (t->owner == window.get() && t->state == WindowState::Alive) owned.push_back(FindSharedLocked(t->handle));
    }
    for (auto &o : owned) {
        if (!o) continue;
        // The lambda captures the pointer by value, so the owned window stays alive while its own
        // thread destroys it.
        RunOnThread(o->queue, [o] {
            DestroyWindowCore(o);
            return LRESULT(0);
        }, true);
    }

    MoveActivationAway(window);

    std::vector<std::shared_ptr<Window>> subtree;
    Region desktop;
    {
        WmLock lock;
        // Handlers of owned windows or the change of activation may have destroyed this window
        // meanwhile; a second pass would send WM_DESTROY twice.
        if (window->state != WindowState::Alive) return;
        std::vector<Window *> all;
        CollectSubtree(window.get(), all);
        for (Window *w : all) {
            // This state makes a nested DestroyWindow from a handler return TRUE at once, and
            // keeps the timer search, which takes only Alive windows, away from the subtree.
            w->state = WindowState::Destroying;
            subtree.push_back(FindSharedLocked(w->handle));
            w->timers.clear();
        }
        // The style change has to lie between the scope's construction and Commit, and the bare
        // desktop region is read after Commit. It is painted once the lock is free.
        ExposeScope expose;
        window->style &= ~WS_VISIBLE;
        expose.Commit();
        desktop = expose.Desktop();
        PublishLocked(window.get());
    }
    PaintDesktop(desktop);

    // What the layer keeps goes even when a subclass swallows the messages or
    // a handler raises an error.
    struct Retire {
        // Refers to subtree, which is declared before the guard and therefore outlives it.
        std::vector<std::shared_ptr<Window>> &windows;
        // Runs after both message loops, so the windows are still in the map and can be looked up
        // while their handlers run.
        ~Retire()
        {
            std::vector<HWND> gone;
            {
                WmLock lock;
                std::vector<Window *> raw;
                for (auto &w : windows)
                    if (w) raw.push_back(w.get());
                gone = RetireWindowsLocked(raw);
            }
            NotifyDestroyed(gone);
        }
    } retire{subtree};

    // The two loops run in opposite directions: for a subtree listed as [P, C], WM_DESTROY goes to
    // P then C, and WM_NCDESTROY to C then P.
    for (auto &w : subtree)
        if (w) CallProcedure(w, WM_DESTROY, 0, 0);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        if (*it) CallProcedure(*it, WM_NCDESTROY, 0, 0);
}

// Cleans up for a thread that is ending. Its windows are retired directly, without WM_DESTROY or
// WM_NCDESTROY, and work still waiting on the queue is failed.
void EndThreadQueue(const std::shared_ptr<ThreadQueue> &queue)
{
    std::vector<std::shared_ptr<QueueTask>> failed;
    std::vector<HWND> gone;
    Region desktop;
    bool hadForeground = false;
    {
        WmLock lock;
        queue->alive = false;
        std::vector<Window *> mine;
        for (auto &entry : State().windows)
            if (entry.second->queue == queue && entry.second->Live()) mine.push_back(entry.second.get());
        for (Window *w : mine)
            if (State().foregroundLocal == w->handle) hadForeground = true;
        ExposeScope expose;
        gone = RetireWindowsLocked(mine);
        expose.Commit();
        desktop = expose.Desktop();
        failed = FailPendingTasksLocked(*queue);
        // Retiring has already dropped the messages of this thread's windows; what remains, such
        // as thread messages without a window, is released here before the queue is cleared.
        ReleaseDropped(queue->posted);
        queue->posted.clear();
        queue->input.clear();
        State().queues.erase(queue->threadId);
        State().endedThreads.push_back(queue->threadId);
    }
    // The failed tasks were collected under the lock, but their completions run without it, as do
    // the notifications and the painting.
    RunCompletions(failed);
    NotifyDestroyed(gone);
    if (hadForeground && handset::ipc::AttachedProgram()) handset::ipc::SetForeground(0);
    PaintDesktop(desktop);
}

} // namespace handset::user

BOOL DestroyWindow(HWND window)
{
    using namespace handset::user;
    std::shared_ptr<Window> w;
    {
        WmLock lock;
        w = FindSharedLocked(window);
        if (!w) {
            if (handset::ipc::FindWindowRecord(HandleValue(window), nullptr))
                HANDSET_UNSUPPORTED("DestroyWindow", "a window of another program", ERROR_ACCESS_DENIED, FALSE);
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!OnOwnThread(w.get())) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler that destroys its window again during WM_DESTROY gets TRUE, and the outer call
        // finishes the work.
        if (w->state == WindowState::Destroying) return TRUE;
    }
    DestroyWindowCore(w);
    return TRUE;
}
