// How windows go: DestroyWindow's messages and the freeing of what the layer
// keeps for them, and the end of a thread's windows when the thread ends.
#pragma once

#include <memory>
#include <vector>

#include "wm_state.h"

namespace handset::user {

// DestroyWindow's work for a live window of the calling thread. Lock NOT held.
void DestroyWindowCore(const std::shared_ptr<Window> &window);

// Takes windows out of the program for good: dead, unlinked, their queued
// messages and timers dropped, their record removed. Lock held. Returns the
// handles that went, for NotifyDestroyed once the lock is released.
std::vector<HWND> RetireWindowsLocked(const std::vector<Window *> &windows);

// Posted messages dropped undelivered: what they carry is released. Lock held.
void ReleaseDropped(const std::deque<MSG> &messages);

// The thread of the queue ended: its windows go without messages, sends to
// it end with 0. Lock NOT held.
void EndThreadQueue(const std::shared_ptr<ThreadQueue> &queue);

} // namespace handset::user
