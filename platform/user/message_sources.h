// Where the messages a thread retrieves come from besides its posted and
// input queues: paints owed, timers due, keys held down; and the filter in
// front of the focus window. Lock held unless said otherwise.
#pragma once

#include "wm_state.h"

namespace handset::user {

constexpr ULONGLONG kNever = ~0ULL;

// GetMessageW/PeekMessageW's window filter: NULL takes everything of the
// thread; a window takes its own messages and its children's.
bool MatchesWindowFilter(HWND filter, HWND target);
inline bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// A visible window of the thread with a non-empty update region.
Window *NextPaintWindowLocked(const ThreadQueue &queue, HWND filter);

// The thread's timer that is due first (due <= now), matching the filter.
bool NextDueTimerLocked(const ThreadQueue &queue, HWND filter, ULONGLONG now, Window **window, Timer **timer);
// When the thread's next timer falls due (kNever for none).
ULONGLONG EarliestTimerLocked(const ThreadQueue &queue);

// Key repeats of a key held down, queued as input when due; when the next
// one falls due.
void QueueKeyRepeatsLocked(ThreadQueue &queue, ULONGLONG now);
ULONGLONG NextKeyRepeatLocked(const ThreadQueue &queue);

// Offers a key message taken from the input queue to the key filters (the
// soft-key bars' and menus'); true when one took it. Lock NOT held.
bool OfferToKeyFilters(MSG &message);

} // namespace handset::user
