// Timers on the device clock: one pending WM_TIMER each at most, produced
// when the thread retrieves messages; they fire inside modal loops (those
// retrieve too) and die with their window.
#include <algorithm>

#include "clock.h"
#include "message_sources.h"

namespace handset::user {

bool NextDueTimerLocked(const ThreadQueue &queue, HWND filter, ULONGLONG now, Window **window, Timer **timer)
{
    Window *bestWindow = nullptr;
    Timer *best = nullptr;
    for (auto &entry : State().windows) {
        Window *w = entry.second.get();
        if (w->queue.get() != &queue || w->state != WindowState::Alive) continue;
        if (!MatchesWindowFilter(filter, w->handle)) continue;
        for (Timer &t : w->timers) {
            if (t.due > now) continue;
            if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) {
                best = &t;
                bestWindow = w;
            }
        }
    }
    if (!best) return false;
    *window = bestWindow;
    *timer = best;
    return true;
}

ULONGLONG EarliestTimerLocked(const ThreadQueue &queue)
{
    ULONGLONG earliest = kNever;
    for (auto &entry : State().windows) {
        Window *w = entry.second.get();
        if (w->queue.get() != &queue || w->state != WindowState::Alive) continue;
        for (const Timer &t : w->timers) earliest = std::min(earliest, t.due);
    }
    return earliest;
}

} // namespace handset::user

using namespace handset::user;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure)
{
    if (procedure) HANDSET_UNSUPPORTED("SetTimer", "timer procedures", ERROR_INVALID_PARAMETER, 0);
    if (!window) HANDSET_UNSUPPORTED("SetTimer", "timers without a window", ERROR_INVALID_PARAMETER, 0);
    WmLock lock;
    Window *w = CheckLocked(window);
    if (!w) return 0;
    if (!OnOwnThread(w)) HANDSET_UNSUPPORTED("SetTimer", "a window of another thread", ERROR_ACCESS_DENIED, 0);
    // The handset's shortest interval is 10 ms; 0 would fire without end.
    UINT interval = std::max<UINT>(milliseconds, 10);
    Timer t;
    t.id = id;
    t.interval = interval;
    t.due = handset::clock::Now() + interval;
    t.order = ++State().timerOrder;
    auto same = std::find_if(w->timers.begin(), w->timers.end(), [&](const Timer &x) { return x.id == id; });
    if (same != w->timers.end())
        *same = t;  // the same id replaces the timer (and forgets what it owed)
    else
        w->timers.push_back(t);
    WakeQueue(*w->queue);
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    WmLock lock;
    Window *w = CheckLocked(window);
    if (!w) return FALSE;
    auto it = std::find_if(w->timers.begin(), w->timers.end(), [&](const Timer &t) { return t.id == id; });
    if (it == w->timers.end()) return FALSE;  // harmless; posted WM_TIMER messages stay queued
    w->timers.erase(it);
    return TRUE;
}
