// The platform clock inside the layer: what later areas (timers, the camera's
// frame clock, message-queue waits) read and schedule on. One clock, real by
// default, virtual under a test (handset/test/clock.h).
#pragma once

#include <functional>

#include "handset/types.h"

namespace handset::clock {

// Milliseconds on the platform clock, 64 bits; GetTickCount is the low 32.
// Goes back only when a test sets the virtual tick count (deadlines move
// with it).
ULONGLONG Now();
bool IsVirtual();

// The UTC calendar now, in FILETIME units (100 ns since 1601).
ULONGLONG SystemTimeNow();
// Minutes, UTC = local + bias: the test's value, else the device's, else the
// host's.
LONG TimeZoneBias();

// A wake-up: `fire` runs once when the clock reaches `tick` (a value of
// Now()). Under real time it runs on the clock's own thread; under virtual
// time on the thread that advances the clock, in tick order, interleaved with
// the waits that fall due (and settling in between when the test settles).
// It runs without any of the clock's or waits' locks held and may signal
// objects, schedule further wake-ups or cancel others.
using WakeupId = ULONGLONG;
WakeupId ScheduleWakeup(ULONGLONG tick, std::function<void()> fire);
// False when it already ran or was cancelled. When it is running on another
// thread, returns after it has finished; a wake-up may cancel itself.
bool CancelWakeup(WakeupId id);

// Device settings that shape the calendar; the device area installs them.
// Each returns false when the device has no value (then: the host's bias, no
// calendar offset). Called at each use, from any thread.
struct DeviceTimeSource {
    bool (*timeZoneBias)(LONG *minutes) = nullptr;
    // Added to the host's UTC calendar under real time (100-ns units).
    bool (*calendarOffset)(LONGLONG *offset) = nullptr;
};
void SetDeviceTimeSource(const DeviceTimeSource &source);

} // namespace handset::clock
