// Hooks for the parts of the layer built on the window system (menus, bars,
// dialogs, controls): hearing of windows that went and of activation, and
// window longs at indexes of their own.
#pragma once

#include <functional>
#include <vector>

#include "handset/handset.h"

namespace handset::user {

// Called once per window after it is gone (IsWindow FALSE), on the thread
// that ended it, lock not held; whatever its procedure did with WM_DESTROY
// and WM_NCDESTROY; also for windows that end with their thread or with
// ResetWindowSystem.
int AddDestroyListener(std::function<void(HWND window)> listener);
void RemoveDestroyListener(int id);

// Called on the window's thread, lock not held, right after a top-level
// window of this program got WM_ACTIVATE (active false for WA_INACTIVE, also
// when another program comes to front).
int AddActivationListener(std::function<void(HWND window, bool active)> listener);
void RemoveActivationListener(int id);

// Window longs at indexes 0 and up (DWL_MSGRESULT and the like): the handler
// answers when it returns true. It may be called with the window system's
// lock held, so it takes no lock but its own.
using ExtraLongHandler = bool (*)(HWND window, int index, bool set, LONG_PTR value, LONG_PTR *result);
void SetExtraLongHandler(ExtraLongHandler handler);

// This program's front window goes behind (the soft-key bar's Back outside
// dialogs and edits): the next program in front comes forward, else nothing is
// in front and the screen shows the bare desktop; the old window gets
// WM_NCACTIVATE(FALSE) and WM_ACTIVATE(WA_INACTIVE). On the UI thread, lock
// not held.
void SendProgramBehind();

// For the window system itself.
void NotifyDestroyed(const std::vector<HWND> &windows);
void NotifyActivation(HWND window, bool active);
bool ExtraLong(HWND window, int index, bool set, LONG_PTR value, LONG_PTR *result);

} // namespace handset::user
