// Test hooks of the platform clock: virtual time.
//
// Under virtual time nothing moves by itself: GetTickCount, the calendar and
// every time-out (Sleep, timed waits, timers of later areas) move only when a
// test advances the clock. A wait ends when the clock reaches its deadline.
//
// "Settled" means: every thread that a wake-up started running is waiting
// again. Threads made by CreateThread count from their start (or resumption)
// until they wait or end; other threads count only while they are being woken
// inside one of the layer's waits. A thread blocked outside the layer's waits
// keeps the clock from settling (it gives up, with a log line, after 30 s of
// real time and returns false).
#pragma once

#include "handset/types.h"

namespace handset::test {

// Switches to virtual time: the tick count starts at tickCount and the UTC
// calendar at utc (a SYSTEMTIME that SystemTimeToFileTime accepts; false
// and no change otherwise). Waits already running keep their remaining time.
HANDSET_API bool UseVirtualClock(DWORD tickCount, const SYSTEMTIME &utc);
// Switches to virtual time that starts where the host's clocks stand now.
HANDSET_API void UseVirtualClock();
// Back to the host's clocks; running waits keep their remaining time.
HANDSET_API void UseRealClock();
HANDSET_API bool VirtualClockActive();

// Virtual time only (false otherwise). Setting the tick count is no passage
// of time: deadlines keep their distance to it. Setting the calendar is a
// calendar jump: tick count and deadlines stay.
HANDSET_API bool SetVirtualTickCount(DWORD tickCount);
HANDSET_API bool SetVirtualSystemTime(const SYSTEMTIME &utc);
HANDSET_API bool SetVirtualLocalTime(const SYSTEMTIME &local);

// The time-zone bias in minutes (UTC = local + bias), over the device
// setting and the host's, in either mode, until reset.
HANDSET_API void SetTimeZoneBias(LONG minutes);
HANDSET_API void ResetTimeZoneBias();

// Moves virtual time forward in one step and ends the waits that fall due,
// without waiting for the woken threads.
HANDSET_API bool AdvanceClock(DWORD milliseconds);
// Waits until settled, then moves virtual time forward deadline by deadline:
// at each one it ends the waits due and runs the wake-ups due, and waits until
// settled again, before going on; last it moves to the end and settles.
// False when not virtual or when threads did not settle.
HANDSET_API bool AdvanceClockAndSettle(DWORD milliseconds);
// Waits until settled without moving the clock.
HANDSET_API bool SettleThreads();

// Virtual time for the length of a scope.
class VirtualClock {
public:
    VirtualClock(DWORD tickCount, const SYSTEMTIME &utc) { UseVirtualClock(tickCount, utc); }
    VirtualClock() { UseVirtualClock(); }
    ~VirtualClock()
    {
        ResetTimeZoneBias();
        UseRealClock();
    }
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;
};

} // namespace handset::test
