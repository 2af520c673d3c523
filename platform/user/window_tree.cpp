/*
 * Keeps sibling lists ordered from top to bottom, works out from them which part of the screen
 * each window shows, and turns differences into repaints. A change to the tree is wrapped in an
 * ExposeScope: regions are recorded first, the tree is altered, then Commit invalidates what came
 * into view and wakes the threads concerned. Z order changes among top-level windows end by
 * restoring the place of owned windows above their owners. Publishing copies the result into the
 * device's record, so it belongs after the change. All of it works on the shared state and expects
 * the lock to be held.
 */
#include "window_tree.h"

#include <algorithm>

#include "platform/ipc/device_windows.h"
#include "screen.h"

namespace handset::user {

namespace {

// Does nothing if the window is not in the list; UnlinkLocked relies on this when it tries the
// top-level list for a child.
void EraseFrom(std::vector<Window *> &list, Window *window)
{
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

Window *RootOwner(Window *window)
{
    while (window->owner) window = window->owner;
    return window;
}

// A window does not count as owned by itself, so callers test for the root separately.
bool OwnedBy(const Window *window, const Window *owner)
{
    for (const Window *w = window->owner; w; w = w->owner)
        if (w == owner) return true;
    return false;
}

} // namespace

void LinkLocked(Window *window)
{
    auto &siblings = SiblingsLocked(window);
    siblings.insert(siblings.begin(), window);
    if (!window->parent) KeepOwnedAboveLocked();
}

void UnlinkLocked(Window *window)
{
    auto &state = State();
    if (window->parent) EraseFrom(window->parent->children, window);
    EraseFrom(state.topLevel, window);
    // Other windows and the queues hold plain pointers to this one. They are cleared here because
    // they would dangle once the object is freed.
    for (auto &entry : state.windows) {
        Window *w = entry.second.get();
        if (w->lastActivePopup == window) w->lastActivePopup = nullptr;
        if (w->owner == window) w->owner = nullptr;
    }
    for (auto &entry : state.queues) {
        ThreadQueue &q = *entry.second;
        if (q.active == window) q.active = nullptr;
        if (q.focus == window) q.focus = nullptr;
    }
    if (state.foregroundLocal == window->handle) state.foregroundLocal = nullptr;
}

void KeepOwnedAboveLocked()
{
    auto &list = State().topLevel;
    // Few windows: move each owned window that lies below its owner to just
    // above it until nothing moves.
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t i = 0; i < list.size() && !moved; ++i) {
            Window *w = list[i];
            if (!w->owner) continue;
            auto owner = std::find(list.begin(), list.end(), w->owner);
            // An owner outside the top-level list gives no position to compare with.
            if (owner == list.end()) continue;
            auto ownerIndex = static_cast<std::size_t>(owner - list.begin());
            // Example: in A, B, D with D owned by A, D is at 2 and A at 0, so the list becomes D,
            // A, B. Erasing first does not shift the owner, as it lies before i. The scan then
            // starts again because the positions have changed.
            if (i > ownerIndex) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(ownerIndex), w);
                moved = true;
            }
        }
    }
}

void BringToTopLocked(Window *window)
{
    auto &siblings = SiblingsLocked(window);
    if (window->parent) {
        EraseFrom(siblings, window);
        siblings.insert(siblings.begin(), window);
        return;
    }
    // The owner group comes up as a block, keeping its order, then the
    // window goes to the top of it.
    Window *root = RootOwner(window);
    // Example: X, D, E, A, where A owns D and E. Bringing up A gives the group A, D, E and then X;
    // the last step lifts D and E again, leaving D, E, A, X.
    std::vector<Window *> group, rest;
    for (Window *w : siblings) (w == root || OwnedBy(w, root) ? group : rest).push_back(w);
    EraseFrom(group, window);
    group.insert(group.begin(), window);
    siblings = group;
    siblings.insert(siblings.end(), rest.begin(), rest.end());
    KeepOwnedAboveLocked();
}

// An owned window cannot sink below its owner. With D owned by A, sending D down in D, A, X gives
// A, X, D, and the rule then restores D, A, X.
void SendToBottomLocked(Window *window)
{
    auto &siblings = SiblingsLocked(window);
    EraseFrom(siblings, window);
    siblings.push_back(window);
    if (!window->parent) KeepOwnedAboveLocked();
}

void PlaceBelowLocked(Window *window, Window *after)
{
    auto &siblings = SiblingsLocked(window);
    // Must come before the erase: otherwise after would no longer be found and the window would
    // drop to the bottom.
    if (after == window) return;
    EraseFrom(siblings, window);
    // Searched after the erase, which shifts the elements. If after is not a sibling, the window
    // goes to the bottom.
    auto it = std::find(siblings.begin(), siblings.end(), after);
    siblings.insert(it == siblings.end() ? siblings.end() : it + 1, window);
    if (!window->parent) KeepOwnedAboveLocked();
}

RECT ScreenBoundsLocked()
{
    const ScreenLayout &layout = Layout();
    return RECT{0, 0, layout.width, layout.height};
}

Region VisibleRegionLocked(const Window *window)
{
    if (!IsVisibleChain(window)) return Region();
    Region visible(IntersectRects(ScreenRectLocked(window), ScreenBoundsLocked()));
    // Clipped to each ancestor, less the siblings above each level.
    const Window *level = window;
    while (true) {
        const std::vector<Window *> &siblings =
            level->parent ? level->parent->children : State().topLevel;
        // The list runs from the top, so stopping at the level's own entry leaves out the siblings
        // below it, which cover nothing.
        for (const Window *s : siblings) {
            if (s == level) break;
            if (s->style & WS_VISIBLE) visible.Subtract(ScreenRectLocked(s));
        }
        if (!level->parent) break;
        level = level->parent;
        visible.Intersect(ScreenRectLocked(level));
        if (visible.Empty()) return visible;
    }
    // Children draw their own areas, so the parent's region leaves them out.
    for (const Window *child : window->children)
        if (child->style & WS_VISIBLE) visible.Subtract(ScreenRectLocked(child));
    return visible;
}

Region DesktopRegionLocked()
{
    Region desktop(ScreenBoundsLocked());
    for (const Window *w : State().topLevel)
        if ((w->style & WS_VISIBLE) && w->Live()) desktop.Subtract(ScreenRectLocked(w));
    return desktop;
}

ExposeScope::ExposeScope()
{
    for (auto &entry : State().windows) {
        const Window *w = entry.second.get();
        if (!w->Live()) continue;
        Region r = VisibleRegionLocked(w);
        // Only non-empty regions are stored; in Commit a missing entry means that nothing of the
        // window was visible.
        if (!r.Empty()) before_.emplace(w, std::move(r));
    }
    desktopBefore_ = DesktopRegionLocked();
}

void ExposeScope::Commit()
{
    for (auto &entry : State().windows) {
        Window *w = entry.second.get();
        if (!w->Live()) continue;
        Region now = VisibleRegionLocked(w);
        if (now.Empty()) continue;
        auto old = before_.find(w);
        // The difference is taken in screen coordinates and then shifted to the client's. For a
        // window at x 10 that showed 10 to 60 and now shows 10 to 110, the new part 60 to 110
        // becomes 50 to 100.
        if (old != before_.end()) now.Subtract(old->second);
        if (now.Empty()) continue;
        POINT origin = ClientOriginLocked(w);
        now.Offset(-origin.x, -origin.y);
        InvalidateLocked(w, now, true);
    }
    desktop_ = DesktopRegionLocked();
    desktop_.Subtract(desktopBefore_);
}

void PublishLocked(const Window *window)
{
    // Keeps a window that is no longer live from getting its record back.
    if (!window->Live()) return;
    ipc::WindowRecord r;
    r.handle = HandleValue(window->handle);
    r.parent = window->parent ? HandleValue(window->parent->handle) : 0;
    r.owner = window->owner ? HandleValue(window->owner->handle) : 0;
    r.program = ipc::ThisProgram();
    r.processId = ipc::ThisProcessId();
    r.threadId = window->queue ? window->queue->threadId : 0;
    r.style = window->style;
    r.exStyle = window->exStyle;
    r.id = static_cast<std::int32_t>(window->id);
    const auto &siblings = window->parent ? window->parent->children : State().topLevel;
    auto it = std::find(siblings.begin(), siblings.end(), window);
    // The place in the sibling list, 0 being the top. It goes stale when a sibling is inserted or
    // moved, which is why PublishSiblingsLocked exists.
    r.z = static_cast<std::uint32_t>(it - siblings.begin());
    r.rect = ScreenRectLocked(window);
    r.className = window->windowClass ? window->windowClass->name : std::u16string();
    r.text = window->text;
    ipc::PublishWindow(r);
}

void PublishSiblingsLocked(Window *window)
{
    for (Window *w : SiblingsLocked(window)) PublishLocked(w);
}

void PublishSubtreeLocked(Window *window)
{
    std::vector<Window *> all;
    CollectSubtree(window, all);
    // Records hold screen rectangles, so moving a window changes those of its descendants although
    // their own rects stay the same.
    for (Window *w : all) PublishLocked(w);
}

void InvalidateLocked(Window *window, const Region &clientRegion, bool erase)
{
    if (clientRegion.Empty() || !window->Live()) return;
    // Only what the client area holds: an update region beyond it would
    // never paint away.
    Region add = clientRegion;
    add.Intersect(RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top});
    if (add.Empty()) return;
    window->update.Add(add);
    // Past 32 rectangles the region becomes its bounding box. That may repaint more than needed
    // but loses nothing, and keeps later region work small.
    if (window->update.Rects().size() > 32) window->update = Region(window->update.Bounds());
    // A request without erase leaves an earlier erase request standing.
    if (erase) window->erase = true;
    if (window->queue) WakeQueue(*window->queue);
}

void InvalidateWholeLocked(Window *window, bool erase, bool withChildren)
{
    InvalidateLocked(window, Region(RECT{0, 0, window->rect.right - window->rect.left,
                                         window->rect.bottom - window->rect.top}),
                     erase);
    if (withChildren)
        for (Window *child : window->children) InvalidateWholeLocked(child, erase, true);
}

} // namespace handset::user
