// The window tree inside one program: sibling lists, the program's Z order
// (owned windows above their owners), visible regions and what a change
// uncovers, and the device's record of the program's windows.
#pragma once

#include <unordered_map>

#include "wm_state.h"

namespace handset::user {

// ---- Z order (lock held) ----
// Puts a new window into its sibling list at the top.
void LinkLocked(Window *window);
// Takes a window out of every list and link of the tree.
void UnlinkLocked(Window *window);
// Moves a window to the top of its siblings; a top-level window brings its
// owner group along (owners below, owned windows above it).
void BringToTopLocked(Window *window);
void SendToBottomLocked(Window *window);
// Places window just below after (a sibling).
void PlaceBelowLocked(Window *window, Window *after);
// Restores the rule that owned windows lie above their owners.
void KeepOwnedAboveLocked();

// ---- Regions (screen coordinates, lock held) ----
// Where the window may draw: its area less the windows above it (and above
// its ancestors) and less its visible children; clipped to its ancestors and
// the screen. Empty for a hidden window.
Region VisibleRegionLocked(const Window *window);
// The screen less this program's visible top-level windows.
Region DesktopRegionLocked();
RECT ScreenBoundsLocked();

// Remembers what was visible before a change to the tree; Commit, after the
// change, invalidates with erase what each window newly shows and collects
// the newly bare desktop, which the caller paints once the lock is released
// (PaintDesktop).
class ExposeScope {
public:
    ExposeScope();
    void Commit();
    const Region &Desktop() const { return desktop_; }

private:
    std::unordered_map<const Window *, Region> before_;
    Region desktopBefore_;
    Region desktop_;
};

// ---- The device's record (lock held) ----
void PublishLocked(const Window *window);
// The window and its siblings (their places changed).
void PublishSiblingsLocked(Window *window);
void PublishSubtreeLocked(Window *window);  // positions of a moved window's children

// Adds an update region (client coordinates) to a window of this program and
// wakes its thread.
void InvalidateLocked(Window *window, const Region &clientRegion, bool erase);
void InvalidateWholeLocked(Window *window, bool erase, bool withChildren);

} // namespace handset::user
