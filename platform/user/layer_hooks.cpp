/*
 * Keeps two lists of callbacks, one for windows that went and one for activation, plus a single
 * atomic function pointer for extra window longs. Adding and removing change a list under its own
 * mutex, while the Notify calls copy the list under that mutex and call from the copy with it
 * released. A listener may therefore add or remove listeners without deadlock, but a change made
 * during a round takes effect only in the next one.
 */
#include "layer_hooks.h"

#include <atomic>
#include <mutex>

namespace handset::user {

namespace {

template <class Listener>
struct Listeners {
    std::mutex lock;
    int nextId = 1;
    std::vector<std::pair<int, Listener>> list;

    int Add(Listener l)
    {
        std::lock_guard guard(lock);
        // Ids start at 1 and only grow, so removing an id twice cannot hit a later listener.
        list.emplace_back(nextId, std::move(l));
        return nextId++;
    }
    void Remove(int id)
    {
        std::lock_guard guard(lock);
        std::erase_if(list, [&](const auto &e) { return e.first == id; });
    }
    std::vector<std::pair<int, Listener>> Copy()
    {
        std::lock_guard guard(lock);
        return list;
    }
};

Listeners<std::function<void(HWND)>> &DestroyListeners()
{
    // Allocated once and never freed, so the list still works while static objects are destroyed
    // at exit.
    static auto *listeners = new Listeners<std::function<void(HWND)>>;
    return *listeners;
}

Listeners<std::function<void(HWND, bool)>> &ActivationListeners()
{
    static auto *listeners = new Listeners<std::function<void(HWND, bool)>>;
    return *listeners;
}

std::atomic<ExtraLongHandler> g_extraLong{nullptr};

} // namespace

int AddDestroyListener(std::function<void(HWND)> listener) { return DestroyListeners().Add(std::move(listener)); }
void RemoveDestroyListener(int id) { DestroyListeners().Remove(id); }

int AddActivationListener(std::function<void(HWND, bool)> listener)
{
    return ActivationListeners().Add(std::move(listener));
}
void RemoveActivationListener(int id) { ActivationListeners().Remove(id); }

void SetExtraLongHandler(ExtraLongHandler handler) { g_extraLong.store(handler); }

void NotifyDestroyed(const std::vector<HWND> &windows)
{
    if (windows.empty()) return;
    auto listeners = DestroyListeners().Copy();
    for (HWND w : windows)
        for (auto &l : listeners) l.second(w);
}

void NotifyActivation(HWND window, bool active)
{
    for (auto &l : ActivationListeners().Copy()) l.second(window, active);
}

bool ExtraLong(HWND window, int index, bool set, LONG_PTR value, LONG_PTR *result)
{
    // Loaded once, so the null test and the call use the same pointer even if the handler is
    // replaced in between.
    ExtraLongHandler handler = g_extraLong.load();
    return handler && handler(window, index, set, value, result);
}

} // namespace handset::user
