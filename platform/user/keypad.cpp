// Key messages from the keypad, their repeats and TranslateMessage.
#include "keypad.h"

#include <mutex>
#include <vector>

#include "activation.h"
#include "clock.h"
#include "message_sources.h"

namespace handset::user {

namespace {

// Turns key presses and releases into queued messages for the window that takes keys, and makes
// the repeats while a key stays down. KeyToFrontWindow queues the message and records the held
// key; the thread's queue then asks for the next due time and has the repeat added once it has
// come. Filters see messages separately, and TranslateMessage adds the character of a key. The
// held key is shared state under the window manager's lock, while the filters have their own.
struct HeldKey {
    UINT key = 0;
    std::weak_ptr<ThreadQueue> queue;
    HWND target = nullptr;
    ULONGLONG nextRepeat = kNever;
};
HeldKey g_held;  // under the window manager's lock

// lParam of key messages: repeat count 1, bit 30 the previous state, bit 31
// the transition.
constexpr LPARAM kFirstDown = 0x00000001;
constexpr LPARAM kRepeatDown = 0x40000001;
constexpr LPARAM kKeyUp = static_cast<LPARAM>(0xC0000001u);

void QueueInputLocked(ThreadQueue &queue, HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = target;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    queue.input.push_back(m);
    WakeQueue(queue);
}

struct Filters {
    std::mutex lock;
    int nextId = 1;
    std::vector<std::pair<int, KeyFilter>> list;
};
Filters &TheFilters()
{
    static auto *filters = new Filters;
    return *filters;
}

} // namespace

// Takes no lock itself, so the caller must already hold the window manager's.
void ResetHeldKey() { g_held = HeldKey{}; }

bool KeyToFrontWindow(UINT virtualKey, bool down)
{
    WmLock lock;
    auto target = KeyTargetLocked();
    if (!target) return false;
    ThreadQueue &queue = *target->queue;
    if (down) {
        // The same key going down again without a release counts as a repeat and starts the delay
        // anew. Another key replaces the held one.
        bool repeat = g_held.key == virtualKey;
        QueueInputLocked(queue, target->handle, WM_KEYDOWN, virtualKey, repeat ? kRepeatDown : kFirstDown);
        g_held.key = virtualKey;
        g_held.queue = target->queue;
        g_held.target = target->handle;
        g_held.nextRepeat = clock::Now() + kKeyRepeatDelay;
    } else {
        QueueInputLocked(queue, target->handle, WM_KEYUP, virtualKey, kKeyUp);
        // Releasing a key that was replaced by a later one leaves the later one repeating.
        if (g_held.key == virtualKey) g_held = HeldKey{};
    }
    return true;
}

void QueueKeyRepeatsLocked(ThreadQueue &queue, ULONGLONG now)
{
    // The queue is held weakly, so one that has gone compares as null and nothing repeats.
    if (!g_held.key || g_held.queue.lock().get() != &queue || now < g_held.nextRepeat) return;
    // Moved on before the checks below, so a repeat that is skipped is tried again one interval
    // later and not at once.
    g_held.nextRepeat = now + kKeyRepeatInterval;
    if (!FindLocked(g_held.target)) return;
    // One repeat waiting is enough: a slow window does not pile them up.
    for (const MSG &m : queue.input)
        if (m.message == WM_KEYDOWN && m.wParam == g_held.key) return;
    QueueInputLocked(queue, g_held.target, WM_KEYDOWN, g_held.key, kRepeatDown);
}

ULONGLONG NextKeyRepeatLocked(const ThreadQueue &queue)
{
    // kNever tells the caller that this queue has no repeat to wait for.
    if (!g_held.key || g_held.queue.lock().get() != &queue) return kNever;
    return g_held.nextRepeat;
}

int AddKeyFilter(KeyFilter filter)
{
    Filters &f = TheFilters();
    std::lock_guard lock(f.lock);
    int id = f.nextId++;
    f.list.emplace_back(id, std::move(filter));
    return id;
}

void RemoveKeyFilter(int id)
{
    Filters &f = TheFilters();
    std::lock_guard lock(f.lock);
    std::erase_if(f.list, [&](const auto &entry) { return entry.first == id; });
}

bool OfferToKeyFilters(MSG &message)
{
    // Filters run on a copy without the lock, so one may add or remove filters; a change takes
    // effect with the next message.
    std::vector<std::pair<int, KeyFilter>> filters;
    {
        Filters &f = TheFilters();
        std::lock_guard lock(f.lock);
        filters = f.list;
    }
    // The newest filter first: a menu opened over a bar sees keys before it.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it)
        if (it->second(message)) return true;
    return false;
}

} // namespace handset::user

BOOL TranslateMessage(const MSG *message)
{
    using namespace handset::user;
    if (!message || message->message != WM_KEYDOWN) return FALSE;
    WCHAR c = 0;
    UINT key = static_cast<UINT>(message->wParam);
    if (key >= '0' && key <= '9')
        c = static_cast<WCHAR>(key);
    else if (key == VK_F8)
        c = u'*';
    else if (key == VK_F9)
        c = u'#';
    else if (key == VK_RETURN)
        c = 13;
    else if (key == VK_ESCAPE)
        c = 27;
    if (!c) return FALSE;
    WmLock lock;
    auto queue = CurrentQueueLocked();
    // The copy keeps the window, the time and lParam of the key press.
    MSG m = *message;
    m.message = WM_CHAR;
    m.wParam = c;
    // The character comes next, before any other input.
    queue->input.push_front(m);
    WakeQueue(*queue);
    return TRUE;
}
