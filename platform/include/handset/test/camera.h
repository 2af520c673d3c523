// Test hooks of the simulated camera and its driver "CAM1:": the source, the
// pacing of frames, injected faults, the call log and what the driver holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handset/types.h"
#include "platform/camera/camera_protocol.h"

namespace handset::test::camera {

// ---- Fresh driver ------------------------------------------------------------
// Synthetic source, timed pacing at the mode's rate, property defaults, no
// faults, an empty call log, the device settings no longer overridden. Closes
// nothing: call it while no test handle is open.
HANDSET_API void Reset();

// ---- Source ---------------------------------------------------------------------
enum class Source { Synthetic, V4l2, File, Scripted, None };
// Overrides the device settings from the next INIT (None: from the next
// open). detail is the V4L2 node ("/dev/video0" or "video0") or the media
// file's host path.
HANDSET_API void UseSource(Source source, const std::string &detail = {});
// Scripted source: frames of the crop size in the camera's byte order, each
// delivered unchanged when its turn comes.
HANDSET_API void QueueFrame(const std::vector<BYTE> &frame);

// ---- Pacing ---------------------------------------------------------------------
// Timed at this many frames per second on the platform clock; 0 stalls.
HANDSET_API void SetRate(DWORD framesPerSecond);
// Timed at the mode's own rate (the default), capped by the device setting.
HANDSET_API void SetModeRate();
// Every GETFRAME has a new frame.
HANDSET_API void SetUnlimited();
// Frames come only when the test releases them.
HANDSET_API void SetStepped();
// Stepped frames for the running stream (each BEGIN starts from none).
HANDSET_API void ReleaseFrames(DWORD count = 1);

// ---- Faults ---------------------------------------------------------------------
constexpr DWORD kAnyProperty = 0xFFFFFFFFu;
// The nth call (1 = the next) of code fails with error, or every call when
// nth is 0. For the property codes propertyId limits it to one id.
HANDSET_API void FailCall(DWORD code, DWORD nth, DWORD error, DWORD propertyId = kAnyProperty);
// Each call of code takes this long on the platform clock first (the driver
// stays busy meanwhile).
HANDSET_API void DelayCall(DWORD code, DWORD milliseconds);
// Opening "CAM1:" fails with error (0 lifts it).
HANDSET_API void FailOpen(DWORD error);

// ---- Call log -------------------------------------------------------------------
enum class CallKind { Open, Close, Control };
struct CallRecord {
    std::uint64_t sequence = 0;
    CallKind kind = CallKind::Control;
    DWORD tick = 0;               // GetTickCount at the call (the first of a folded run)
    DWORD thread = 0;             // GetCurrentThreadId
    DWORD code = 0;               // control code; 0 for open and close
    std::vector<BYTE> input;      // the input bytes as passed
    DWORD outputSize = 0;
    BOOL result = FALSE;
    DWORD lastError = 0;          // the error set by a failure, 0 on success
    DWORD count = 1;              // folded runs of failed GETFRAMEs: how many
    DWORD lastTick = 0;           // ... and the tick of the last one
};
HANDSET_API std::vector<CallRecord> CallLog();
// Entries the bounded log lost to its ring.
HANDSET_API std::uint64_t DroppedCalls();
HANDSET_API void ClearCallLog();
// One line per entry, for failure messages.
HANDSET_API std::string DumpCallLog();
// Runs of failed GETFRAMEs fold into one entry (the default) or not.
HANDSET_API void SetFoldFailedFrames(bool fold);

// ---- Inspection -----------------------------------------------------------------
enum class DriverState { Absent, Opened, Ready, Streaming };  // Absent: no handle open
HANDSET_API DriverState State();
// The record of the last accepted BEGIN since the open; FALSE when none.
HANDSET_API bool LastBegin(CAMERASTREAMRECORD *record);
HANDSET_API bool PropertyValue(DWORD id, DWORD *value);
HANDSET_API bool LightOn();
struct FrameCounts {
    std::uint64_t made = 0;       // frames that fell due
    std::uint64_t delivered = 0;  // handed out by GETFRAME
    std::uint64_t skipped = 0;    // passed over for a newer one
};
// Counts of the current or last stream.
HANDSET_API FrameCounts Frames();
// The frame counter that the synthetic source burns into the top-left corner
// of a frame of at least 64 x 16 pixels (code 8 order); FALSE when none.
HANDSET_API bool DecodeCounter(const BYTE *frame, DWORD width, DWORD height, DWORD *counter);

// Opens a device name as CreateFileW's device branch does (for tests that
// bypass the file system). INVALID_HANDLE_VALUE with last error on failure;
// NULL when the name is not a device name.
HANDSET_API HANDLE OpenDevice(const WCHAR *name, DWORD access, DWORD share, DWORD disposition, DWORD flags);

} // namespace handset::test::camera
