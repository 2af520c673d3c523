// The window manager's state inside one program: classes, windows, the
// program's Z order, per-thread queues and the one lock that guards them.
//
// Locking: every public call takes the lock (WmLock) for the time it reads or
// changes this state and releases it before any window procedure, hook or
// drawing runs, so procedures may call back into the window system from any
// thread. Helpers named ...Locked expect the lock to be held.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "handset/handset.h"
#include "platform/internal/region.h"

namespace handset::user {

// The calls outside the namespace reach the shared region through it.
using handset::IntersectRects;
using handset::MakeRect;
using handset::OffsetRectBy;
using handset::RectEmpty;
using handset::Region;

struct Window;
struct ThreadQueue;

struct WindowClass {
    ATOM atom = 0;
    std::u16string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HBRUSH brush = nullptr;
    int windows = 0;  // live windows of the class
};

struct Timer {
    UINT_PTR id = 0;
    UINT interval = 0;
    std::uint64_t due = 0;     // device clock, ms
    std::uint64_t order = 0;   // setting order, breaks ties between equal due times
};

enum class WindowState { Alive, Destroying, Dead };

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::u16string text;
    RECT rect{};                   // in the parent's client coordinates, or the screen's
    Window *parent = nullptr;      // children only
    Window *owner = nullptr;       // owned top-level windows only
    std::vector<Window *> children;  // top first
    std::shared_ptr<ThreadQueue> queue;
    Region update;                 // client coordinates
    bool erase = false;            // WM_ERASEBKGND owed with the next paint
    bool painting = false;         // between BeginPaint and EndPaint
    std::vector<Timer> timers;
    Window *lastActivePopup = nullptr;  // top-level owners: the last owned window activated
    WindowState state = WindowState::Alive;

    bool IsChild() const { return parent != nullptr; }
    bool Live() const { return state != WindowState::Dead; }
};

// A unit of work that must run on a queue's thread: a message sent from
// another thread or program, or the layer's own step (activation messages,
// a paint carried over). The sender, when it waits, is woken on completion.
struct QueueTask {
    std::function<LRESULT()> run;
    std::function<void(LRESULT)> completed;  // runs on the receiving thread, lock not held
    std::shared_ptr<ThreadQueue> waiter;     // woken when done
    LRESULT result = 0;
    bool done = false;
};

class QueueSignal;

struct ThreadQueue {
    DWORD threadId = 0;
    std::shared_ptr<QueueSignal> wake;  // set when something arrived
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    std::deque<std::shared_ptr<QueueTask>> tasks;
    bool quit = false;
    int quitCode = 0;
    Window *active = nullptr;
    Window *focus = nullptr;
    std::vector<std::shared_ptr<QueueTask>> waitingFor;  // sends this thread waits on
    int modalDepth = 0;
    bool waiting = false;  // in GetMessageW's wait, nothing left to handle
};

struct WmState {
    std::mutex lock;  // always taken after the screen lock (WmLock does both)
    std::unordered_map<std::uint32_t, std::shared_ptr<Window>> windows;
    std::vector<Window *> topLevel;  // this program's top-level windows, top first
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::uint64_t timerOrder = 0;
    std::vector<DWORD> endedThreads;  // ids are never reused: posts to them fail
    HWND foregroundLocal = nullptr;  // the foreground when it is one of ours
};

WmState &State();

// The screen lock first (drawing reads window geometry under it), then the
// window manager's own.
class WmLock {
public:
    WmLock() { lock(); }
    ~WmLock()
    {
        if (owns_) unlock();
    }
    WmLock(const WmLock &) = delete;
    WmLock &operator=(const WmLock &) = delete;
    void lock();
    void unlock();
    bool owns_lock() const { return owns_; }

private:
    bool owns_ = false;
};

// ---- Lookups (lock held) ----
std::uint32_t HandleValue(HWND window);
inline HWND HandleFrom(std::uint32_t value) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(value)); }
// A live window of this program, or null (last error untouched).
Window *FindLocked(HWND window);
std::shared_ptr<Window> FindSharedLocked(HWND window);
// As FindLocked, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
Window *CheckLocked(HWND window);
std::shared_ptr<ThreadQueue> CurrentQueueLocked();
std::shared_ptr<ThreadQueue> QueueForThreadLocked(DWORD threadId, bool create);
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name);
// A live window of any program of the device.
bool IsWindowHandle(HWND window);
// The calling thread's active window.
HWND ActiveWindowOfThisThread();
// False for a thread whose queue has ended.
bool ThreadIsLive(DWORD threadId);

// The window and all its descendants, parents before children.
void CollectSubtree(Window *window, std::vector<Window *> &out);
bool IsDescendant(const Window *window, const Window *ancestor);
Window *TopLevelOf(Window *window);
bool IsVisibleChain(const Window *window);  // it and every ancestor visible
// The window's rectangle and client origin in screen coordinates.
RECT ScreenRectLocked(const Window *window);
POINT ClientOriginLocked(const Window *window);
// The sibling list a window lives in (the parent's children or the program's
// top-level windows).
std::vector<Window *> &SiblingsLocked(Window *window);

// ---- Calling into procedures (lock NOT held) ----
// Calls the window's current procedure on this thread; 0 for a dead window.
LRESULT CallProcedure(const std::shared_ptr<Window> &window, UINT message, WPARAM wParam, LPARAM lParam);
// Same thread: at once. Another thread of this program: queued there and
// waited for, serving sends to this thread meanwhile.
LRESULT SendToWindow(const std::shared_ptr<Window> &window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs task on the queue's thread: at once when it is this thread; else
// queued there; waits for it when wait is set.
LRESULT RunOnThread(const std::shared_ptr<ThreadQueue> &queue, std::function<LRESULT()> task, bool wait);

// Wakes the queue's thread (lock held or not).
void WakeQueue(ThreadQueue &queue);
// Waits on the calling thread's queue signal for at most milliseconds
// (INFINITE: no time-out) on the platform clock; lock NOT held.
void WaitQueue(ThreadQueue &queue, DWORD milliseconds);
// Runs one pending task of the current thread's queue; lock held on entry
// and on return (released meanwhile). Returns false when none was pending.
bool RunOneTaskLocked(WmLock &lock, const std::shared_ptr<ThreadQueue> &queue);

// Waits (serving this thread's own tasks) until the task is done; lock held
// on entry and on return.
LRESULT WaitForTaskLocked(WmLock &lock, const std::shared_ptr<ThreadQueue> &me,
                          const std::shared_ptr<QueueTask> &task);
// A dead queue's tasks end with 0; their completions run afterwards without
// the lock.
std::vector<std::shared_ptr<QueueTask>> FailPendingTasksLocked(ThreadQueue &queue);
void RunCompletions(const std::vector<std::shared_ptr<QueueTask>> &tasks);

// Message for a debug build when a caller uses a window of another thread
// where the call is thread-bound.
bool OnOwnThread(const Window *window);

} // namespace handset::user
