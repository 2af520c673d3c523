/*
 * Plays a camera driver for one open handle at a time. Control admits one request at a time
 * through callMutex_ and Serve checks sizes and state before it dispatches; lock_ guards the
 * members, which the test hooks also change. The state goes from Absent to Opened, with INIT to
 * Ready and with BEGIN to Streaming, and END, DEINIT and Close lead back. While streaming,
 * GetFrame works out which frame is due under the current pacing, has the source render it into
 * the next pool buffer and hands out that buffer's address.
 */
#include "platform/camera/camera_device.h"

#include <algorithm>
#include <cstring>

#include "clock.h"
#include "platform/camera/camera_settings.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "platform/camera/file_source.h"
#include "platform/camera/frame_counter.h"
#include "platform/camera/scripted_source.h"
#include "platform/camera/synthetic_source.h"
#include "platform/camera/v4l2_source.h"

namespace handset::camera {

using test::camera::CallKind;
using test::camera::DriverState;
using test::camera::Source;

namespace {

// Every buffer holds the largest frame; three in turn keep the last two
// delivered intact (a late callback's frame, the still frame after END).
constexpr size_t kLargestFrame = 1280 * 1024 * 2;
constexpr int kPoolBuffers = 3;

struct SensorMode {
    DWORD width, height, rate;
};
// The one table of accepted sizes: IsSensorMode and ModeRate both search it, so a new size needs
// only a row here.
constexpr SensorMode kModes[] = {{1280, 1024, 15}, {640, 480, 30}, {320, 240, 30}, {160, 120, 30},
                                 {352, 288, 30},   {176, 144, 30}, {128, 96, 30}};

DWORD ReadRateSetting()
{
    std::string text = CameraSetting("camera.rate");
    if (text.empty()) return 30;
    char *end = nullptr;
    unsigned long rate = std::strtoul(text.c_str(), &end, 10);
    // The whole text has to be a number: "15x" stops before its end and falls back to 30, as do 0
    // and 31.
    if (end == text.c_str() || *end != 0 || rate < 1 || rate > 30) {
        DebugLog("camera: setting camera.rate=%s is not 1 to 30; using 30", text.c_str());
        return 30;
    }
    return static_cast<DWORD>(rate);
}

bool SettingsChooseNone() { return CameraSetting("camera.source") == "none"; }

} // namespace

bool IsSensorMode(DWORD width, DWORD height)
{
    return std::any_of(std::begin(kModes), std::end(kModes),
                       [&](const SensorMode &m) { return m.width == width && m.height == height; });
}

DWORD ModeRate(DWORD width, DWORD height)
{
    for (const SensorMode &m : kModes)
        if (m.width == width && m.height == height) return m.rate;
    // Reached only for a size outside the table, which CheckStreamRecord refuses before BEGIN asks
    // for a rate.
    return 30;
}

// geometry is written only once every check has passed, so a refused record leaves the caller's
// copy as it was.
bool CheckStreamRecord(const CAMERASTREAMRECORD &r, StreamGeometry *geometry)
{
    if (r.kind < CAMERA_STREAM_PREVIEW || r.kind > CAMERA_STREAM_VIDEO) return false;
    if (!IsSensorMode(r.width, r.height)) return false;
    if (r.cropLeft < 0 || r.cropTop < 0 || r.cropRight < r.cropLeft || r.cropBottom < r.cropTop) return false;
    // Crop edges are inclusive: 0 to 639 is a width of 640, so the right edge must stay below the
    // mode's width. The casts rely on the negative values having been refused above.
    if (static_cast<DWORD>(r.cropRight) >= r.width || static_cast<DWORD>(r.cropBottom) >= r.height) return false;
    const DWORD width = static_cast<DWORD>(r.cropRight - r.cropLeft + 1);
    const DWORD height = static_cast<DWORD>(r.cropBottom - r.cropTop + 1);
    if (width % 2 != 0) return false;
    // Mode 2 wants the output rectangle to be the crop moved to the origin, so it can't ask for
    // scaling: a crop 320 wide needs outputRight 319. Mode 0 wants all four edges 0.
    if (r.outputMode == 2) {
        if (r.outputLeft != 0 || r.outputTop != 0 || r.outputRight != static_cast<LONG>(width) - 1 ||
            r.outputBottom != static_cast<LONG>(height) - 1)
            return false;
    } else if (r.outputMode == 0) {
        if (r.outputLeft != 0 || r.outputTop != 0 || r.outputRight != 0 || r.outputBottom != 0) return false;
    } else {
        return false;
    }
    geometry->modeWidth = r.width;
    geometry->modeHeight = r.height;
    geometry->left = static_cast<DWORD>(r.cropLeft);
    geometry->top = static_cast<DWORD>(r.cropTop);
    geometry->width = width;
    geometry->height = height;
    geometry->light = r.kind == CAMERA_STREAM_STILL_FLASH || r.kind == CAMERA_STREAM_VIDEO_LIGHT;
    return true;
}

CameraDevice &CameraDevice::Instance()
{
    // Never destroyed: threads may still close handles at exit.
    static CameraDevice *device = new CameraDevice;
    return *device;
}

CameraDevice::CameraDevice() { callMutex_ = CreateMutexW(nullptr, FALSE, nullptr); }

// Runs with lock_ held by the caller. The input bytes are copied, because the caller's buffer need
// not outlast the request.
void CameraDevice::Log(CallKind kind, DWORD code, const void *in, DWORD inSize, DWORD outSize, BOOL result,
                       DWORD error)
{
    test::camera::CallRecord record;
    record.kind = kind;
    record.tick = GetTickCount();
    record.thread = GetCurrentThreadId();
    record.code = code;
    if (in != nullptr && inSize != 0)
        record.input.assign(static_cast<const BYTE *>(in), static_cast<const BYTE *>(in) + inSize);
    record.outputSize = outSize;
    record.result = result;
    record.lastError = result ? 0 : error;
    log_.Add(std::move(record));
}

std::shared_ptr<devio::StreamDriverHandle> CameraDevice::Open()
{
    std::lock_guard<std::mutex> guard(lock_);
    DWORD error = 0;
    // The order decides which error wins: one set by FailOpen, then a missing camera, then a
    // handle already open.
    if (openError_ != 0) error = openError_;
    else if ((sourceOverride_ && sourceOverride_->kind == Source::None) || (!sourceOverride_ && SettingsChooseNone()))
        error = ERROR_FILE_NOT_FOUND;  // a handset without a camera
    else if (holder_ != nullptr) error = ERROR_SHARING_VIOLATION;
    if (error != 0) {
        Log(CallKind::Open, 0, nullptr, 0, 0, FALSE, error);
        SetLastError(error);
        return nullptr;
    }
    auto handle = std::make_shared<CameraHandle>();
    // holder_ only identifies the current handle; the returned shared pointer owns it, so Close
    // has to clear this before the handle goes away.
    holder_ = handle.get();
    state_ = DriverState::Opened;
    lastBegin_.reset();
    Log(CallKind::Open, 0, nullptr, 0, 0, TRUE, 0);
    return handle;
}

void CameraDevice::Close(CameraHandle *handle)
{
    // Waits for a request in progress, so the source is never released under it.
    WaitForSingleObject(callMutex_, INFINITE);
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A handle that is not the current holder is logged but can't stop another handle's
        // stream.
        if (holder_ == handle) {
            // The stream must end before the source is released, since StopStream calls into the
            // source.
            StopStream();
            ReleaseSource();
            holder_ = nullptr;
            state_ = DriverState::Absent;
        }
        Log(CallKind::Close, 0, nullptr, 0, 0, TRUE, 0);
    }
    ReleaseMutex(callMutex_);
}

BOOL CameraDevice::Control(CameraHandle *handle, DWORD code, const void *in, DWORD inSize, void *out, DWORD outSize,
                           DWORD *written)
{
    *written = 0;
    // Held for the whole request, including the delay, so requests run strictly one after another.
    WaitForSingleObject(callMutex_, INFINITE);
    DWORD delay = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto &[delayed, ms] : delays_)
            if (delayed == code) delay = ms;
    }
    // The sleep happens outside lock_, so test hooks and Open still work while a request is being
    // delayed.
    if (delay != 0) Sleep(delay);
    BOOL result;
    DWORD error = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Checked after the wait, so a handle closed while its request was queued gets an error
        // instead of reaching a released source.
        if (holder_ != handle) {
            result = FALSE;
            error = ERROR_INVALID_HANDLE;
        } else if (TakeInjectedFault(code, in, inSize, &error)) {
            result = FALSE;
        } else {
            // Clears an older error, so the value read after a failed Serve belongs to this
            // request.
            SetLastError(0);
            result = Serve(code, in, inSize, out, outSize, written);
            if (!result) error = GetLastError();
        }
        Log(CallKind::Control, code, in, inSize, outSize, result, error);
    }
    ReleaseMutex(callMutex_);
    if (!result) {
        *written = 0;
        // Set last, because logging and releasing the mutex come after Serve and could change the
        // thread's last error.
        SetLastError(error);
    }
    return result;
}

// Returns true when a queued fault hits this request. The scan stops at the first hit, so faults
// queued behind it do not count this call.
bool CameraDevice::TakeInjectedFault(DWORD code, const void *in, DWORD inSize, DWORD *error)
{
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->code != code) continue;
        if (it->propertyId != test::camera::kAnyProperty) {
            DWORD id;
            // Input too short to hold a property id can't match, and the call does not count
            // towards the fault.
            if (in == nullptr || inSize < 4) continue;
            std::memcpy(&id, in, 4);
            if (id != it->propertyId) continue;
        }
        // A fault queued with 0 never runs out: it fails every matching call until Reset clears
        // the list.
        if (it->remaining == 0) {
            *error = it->error;
            return true;
        }
        // With 3, two matching calls pass and the third fails. The entry is erased and the
        // function returns at once, so the invalid iterator is not used again.
        if (--it->remaining == 0) {
            *error = it->error;
            faults_.erase(it);
            return true;
        }
    }
    return false;
}

// Sizes first, then the state: the request table of the driver.
BOOL CameraDevice::Serve(DWORD code, const void *in, DWORD inSize, void *out, DWORD outSize, DWORD *written)
{
    // Serve reports through the thread's last error, which Control reads back right after the
    // call.
    auto fail = [](DWORD error) {
        SetLastError(error);
        return FALSE;
    };
    const bool noInput = inSize == 0;
    const bool noOutput = outSize == 0;
    switch (code) {
    case IOCTL_CAMERA_INIT:
        if (!noInput || outSize < 4 || out == nullptr) return fail(ERROR_INVALID_PARAMETER);
        return Init(out, written);
    case IOCTL_CAMERA_DEINIT:
        if (!noInput || !noOutput) return fail(ERROR_INVALID_PARAMETER);
        return Deinit();
    case IOCTL_CAMERA_BEGIN: {
        if (inSize != sizeof(CAMERASTREAMRECORD) || in == nullptr || !noOutput) return fail(ERROR_INVALID_PARAMETER);
        if (state_ == DriverState::Opened) return fail(ERROR_NOT_READY);
        if (state_ == DriverState::Streaming) return fail(ERROR_BUSY);
        CAMERASTREAMRECORD record;
        // Copied rather than cast, since the caller's buffer need not be aligned for the record.
        std::memcpy(&record, in, sizeof record);
        return Begin(record);
    }
    case IOCTL_CAMERA_END:
        if (!noInput || !noOutput) return fail(ERROR_INVALID_PARAMETER);
        return End();
    case IOCTL_CAMERA_SETPROPERTY: {
        if (inSize != 8 || in == nullptr || !noOutput) return fail(ERROR_INVALID_PARAMETER);
        if (state_ == DriverState::Opened) return fail(ERROR_NOT_READY);
        DWORD pair[2];
        std::memcpy(pair, in, sizeof pair);
        if (!properties_.Set(pair[0], pair[1])) return fail(ERROR_INVALID_PARAMETER);
        // The cached pass was built from the old values; dropping it makes GetFrame build a new
        // one.
        pass_.reset();
        return TRUE;
    }
    case IOCTL_CAMERA_GETPROPERTY: {
        if (inSize != 4 || in == nullptr || outSize < 4 || out == nullptr) return fail(ERROR_INVALID_PARAMETER);
        if (state_ == DriverState::Opened) return fail(ERROR_NOT_READY);
        DWORD id, value;
        std::memcpy(&id, in, 4);
        if (!properties_.Get(id, &value)) return fail(ERROR_INVALID_PARAMETER);
        std::memcpy(out, &value, 4);
        *written = 4;
        return TRUE;
    }
    case IOCTL_CAMERA_GETFRAME:
        if (!noInput) return fail(ERROR_INVALID_PARAMETER);
        // The output is a pointer to the frame, not the pixels, so the buffer needs room for an
        // address only.
        if (outSize < sizeof(BYTE *)) return fail(ERROR_INSUFFICIENT_BUFFER);
        if (out == nullptr) return fail(ERROR_INVALID_PARAMETER);
        return GetFrame(out, written);
    default: return fail(ERROR_NOT_SUPPORTED);
    }
}

std::unique_ptr<FrameSource> CameraDevice::OpenSource(std::string *name, std::string *reason)
{
    SourceChoice choice;
    // A source chosen by a test takes precedence, and the settings are then not read for the kind.
    if (sourceOverride_) {
        choice = *sourceOverride_;
    } else {
        std::string kind = CameraSetting("camera.source", "synthetic");
        if (kind == "synthetic") choice.kind = Source::Synthetic;
        else if (kind == "v4l2") choice = {Source::V4l2, CameraSetting("camera.v4l2", "video0")};
        else if (kind == "file") choice = {Source::File, CameraSetting("camera.file")};
        else if (kind == "none") choice.kind = Source::None;
        else {
            *name = kind;
            *reason = "unknown camera.source (synthetic, v4l2, file or none)";
            return nullptr;
        }
    }
    switch (choice.kind) {
    case Source::Synthetic: *name = "synthetic"; return std::make_unique<SyntheticSource>();
    // The source is given the address of scripted_, the list that QueueFrame appends to, so that
    // member has to outlive it.
    case Source::Scripted: *name = "scripted"; return std::make_unique<ScriptedSource>(&scripted_);
    case Source::File: *name = "file " + choice.detail; return OpenFileSource(choice.detail, reason);
    case Source::V4l2:
        *name = "v4l2 " + (choice.detail.empty() ? std::string("video0") : choice.detail);
        return OpenV4l2Source(choice.detail.empty() ? "video0" : choice.detail, reason);
    case Source::None: *name = "none"; *reason = "no camera on this handset"; return nullptr;
    }
    // Covers a kind outside the enumeration; the cases above all return.
    return nullptr;
}

BOOL CameraDevice::Init(void *out, DWORD *written)
{
    if (state_ == DriverState::Streaming) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    // Only the first INIT after opening or DEINIT opens a source. Repeated in Ready, INIT keeps
    // source and buffers and just puts the properties back to their defaults.
    if (state_ == DriverState::Opened) {
        std::string name, reason;
        // Opened into a local first, so a failure leaves the state at Opened and INIT can be tried
        // again.
        std::unique_ptr<FrameSource> source = OpenSource(&name, &reason);
        if (!source) {
            DebugLog("camera: INIT: source %s cannot be opened: %s", name.c_str(), reason.c_str());
            SetLastError(ERROR_OPEN_FAILED);
            return FALSE;
        }
        pool_.clear();
        for (int i = 0; i < kPoolBuffers; ++i) pool_.push_back(std::make_unique<BYTE[]>(kLargestFrame));
        lastBuffer_ = -1;
        source_ = std::move(source);
        // Read once here, so a changed camera.rate takes effect only after DEINIT and another
        // INIT.
        settingRate_ = ReadRateSetting();
        state_ = DriverState::Ready;
    }
    properties_ = CameraProperties{};
    pass_.reset();
    const DWORD status = 0;
    std::memcpy(out, &status, 4);
    *written = 4;
    return TRUE;
}

BOOL CameraDevice::Deinit()
{
    if (state_ == DriverState::Opened) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    StopStream();
    ReleaseSource();
    state_ = DriverState::Opened;
    return TRUE;
}

BOOL CameraDevice::Begin(const CAMERASTREAMRECORD &record)
{
    StreamGeometry geometry;
    if (!CheckStreamRecord(record, &geometry)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string reason;
    // The source starts before any member changes, so a refusal leaves the device Ready with the
    // previous stream's record and counts.
    if (!source_->Begin(geometry, &reason)) {
        DebugLog("camera: BEGIN: source %s cannot stream: %s", source_->Name(), reason.c_str());
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    geometry_ = geometry;
    lastBegin_ = record;
    light_ = geometry.light;
    modeRate_ = ModeRate(geometry.modeWidth, geometry.modeHeight);
    // Frame numbers count from this tick with frame 0 as the base: at 30 a second the first frame
    // is due after 34 ms, as 33 * 30 / 1000 is still 0.
    baseTick_ = clock::Now();
    baseFrame_ = 0;
    delivered_ = 0;
    pendingReleases_ = 0;  // frames released before the stream belong to none
    counts_ = {};
    state_ = DriverState::Streaming;
    return TRUE;
}

BOOL CameraDevice::End()
{
    if (state_ == DriverState::Opened) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    // END with no stream running still succeeds, since StopStream then does nothing.
    StopStream();
    return TRUE;
}

void CameraDevice::StopStream()
{
    if (state_ != DriverState::Streaming) return;
    source_->End();
    light_ = false;
    // The buffers stay in the pool, so a frame already handed out remains readable until DEINIT or
    // Close.
    state_ = DriverState::Ready;
}

void CameraDevice::ReleaseSource()
{
    source_.reset();
    // Addresses handed out by GetFrame become invalid here.
    pool_.clear();
    lastBuffer_ = -1;
    light_ = false;
}

// A rate from the test hook is taken as it is, even above the mode's. Otherwise the slower one
// counts: 1280 x 1024 with a setting of 30 runs at 15.
DWORD CameraDevice::TimedRate() const
{
    if (hookRate_) return *hookRate_;
    return std::min(modeRate_, settingRate_);
}

// A frame is available when this exceeds delivered_. Timed at 15 a second, 200 ms after the base
// gives 200 * 15 / 1000 = 3 frames more. Stepped, with 2 delivered and 3 released, it gives 5.
std::uint64_t CameraDevice::DueFrame(unsigned long long now) const
{
    switch (pacing_) {
    case Pacing::Unlimited: return delivered_ + 1;
    case Pacing::Stepped: return delivered_ + pendingReleases_;
    case Pacing::Timed:
    default: return baseFrame_ + (now - baseTick_) * TimedRate() / 1000;
    }
}

// A change of pacing during a stream starts the clock again from the frame
// now due, so no frame is lost or invented.
void CameraDevice::Rebase()
{
    if (state_ != DriverState::Streaming) return;
    unsigned long long now = clock::Now();
    // Only timed pacing has a clock to carry over; the others restart from the last delivered
    // frame. The maximum keeps frame numbers from running backwards.
    baseFrame_ = pacing_ == Pacing::Timed ? std::max(delivered_, DueFrame(now)) : delivered_;
    baseTick_ = now;
}

BOOL CameraDevice::GetFrame(void *out, DWORD *written)
{
    if (state_ != DriverState::Streaming) {
        SetLastError(state_ == DriverState::Opened ? ERROR_NOT_READY : ERROR_NO_DATA);
        return FALSE;
    }
    const std::uint64_t due = DueFrame(clock::Now());
    if (due <= delivered_) {
        SetLastError(ERROR_NO_DATA);
        return FALSE;
    }
    // A hook rate of 0 would divide by zero below, so the mode's rate stands in. Render gets the
    // frame's nominal time in milliseconds: frame 30 at 30 a second is 1000.
    const DWORD rate = pacing_ == Pacing::Timed && TimedRate() != 0 ? TimedRate() : modeRate_;
    // lastBuffer_ starts at -1, so the first frame uses buffer 0, then 1, 2 and 0 again.
    const int next = (lastBuffer_ + 1) % kPoolBuffers;
    BYTE *frame = pool_[next].get();
    // A failed render changes neither lastBuffer_ nor delivered_, so the next request uses the
    // same buffer and no frame is counted.
    if (!source_->Render(due, due * 1000 / rate, frame)) {
        SetLastError(ERROR_NO_DATA);
        return FALSE;
    }
    if (!source_->Raw() && !properties_.PictureUnchanged()) {
        // Built on first use and kept until a property changes, INIT runs or a reset without a
        // handle drops it.
        if (!pass_) pass_.emplace(properties_);
        pass_->Apply(frame, geometry_.FrameBytes());
    }
    // Drawn after the property pass, so picture settings do not alter the counter.
    if (source_->BurnsCounter()) BurnCounter(frame, geometry_.width, geometry_.height, static_cast<DWORD>(due));
    // With frame 4 delivered last and 7 due now, frames 5 and 6 count as skipped.
    counts_.skipped += due - delivered_ - 1;
    counts_.delivered += 1;
    counts_.made = due;
    // One request uses up all the released frames, since it delivers the newest of them and skips
    // the rest.
    if (pacing_ == Pacing::Stepped) pendingReleases_ = 0;
    delivered_ = due;
    lastBuffer_ = next;
    std::memcpy(out, &frame, sizeof frame);
    *written = sizeof frame;
    return TRUE;
}

// ---- Test hooks ---------------------------------------------------------------

void CameraDevice::Reset()
{
    std::lock_guard<std::mutex> guard(lock_);
    sourceOverride_.reset();
    pacing_ = Pacing::Timed;
    hookRate_.reset();
    faults_.clear();
    delays_.clear();
    openError_ = 0;
    pendingReleases_ = 0;
    scripted_.clear();
    log_.Clear();
    log_.SetFoldFailedFrames(true);
    // With a handle open, properties, last record and counts belong to the running session and are
    // kept.
    if (holder_ == nullptr) {
        properties_ = CameraProperties{};
        pass_.reset();
        lastBegin_.reset();
        counts_ = {};
    }
}

void CameraDevice::UseSource(const SourceChoice &choice)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Affects the next Open or the next INIT that opens a source; one already open carries on.
    sourceOverride_ = choice;
}

void CameraDevice::QueueFrame(const std::vector<BYTE> &frame)
{
    std::lock_guard<std::mutex> guard(lock_);
    scripted_.push_back(frame);
}

void CameraDevice::SetRate(std::optional<DWORD> rate)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Must come before the assignments, as it works out the frame now due from the old pacing and
    // rate. An empty rate returns to the mode's and the setting's.
    Rebase();
    pacing_ = Pacing::Timed;
    hookRate_ = rate;
}

void CameraDevice::SetUnlimited()
{
    std::lock_guard<std::mutex> guard(lock_);
    pacing_ = Pacing::Unlimited;
}

void CameraDevice::SetStepped()
{
    std::lock_guard<std::mutex> guard(lock_);
    pacing_ = Pacing::Stepped;
    // Releases made before stepping began do not count.
    pendingReleases_ = 0;
}

void CameraDevice::ReleaseFrames(DWORD count)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Only stepped pacing reads this, and both SetStepped and BEGIN set it to 0, so frames have to
    // be released after them.
    pendingReleases_ += count;
}

void CameraDevice::FailCall(DWORD code, DWORD nth, DWORD error, DWORD propertyId)
{
    std::lock_guard<std::mutex> guard(lock_);
    // nth counts matching calls from now: 1 fails the next one, and 0 fails every one.
    faults_.push_back({code, nth, error, propertyId});
}

void CameraDevice::DelayCall(DWORD code, DWORD milliseconds)
{
    std::lock_guard<std::mutex> guard(lock_);
    // A code has at most one delay: a new value replaces the old, and 0 just removes it.
    delays_.erase(std::remove_if(delays_.begin(), delays_.end(), [&](auto &d) { return d.first == code; }),
                  delays_.end());
    if (milliseconds != 0) delays_.emplace_back(code, milliseconds);
}

void CameraDevice::FailOpen(DWORD error)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Stays in force for every Open until it is set to 0 or Reset runs.
    openError_ = error;
}

std::vector<test::camera::CallRecord> CameraDevice::CallLogEntries() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return log_.Entries();
}

std::uint64_t CameraDevice::DroppedCalls() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return log_.Dropped();
}

void CameraDevice::ClearCallLog()
{
    std::lock_guard<std::mutex> guard(lock_);
    log_.Clear();
}

std::string CameraDevice::DumpCallLog() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return log_.Dump();
}

void CameraDevice::SetFoldFailedFrames(bool fold)
{
    std::lock_guard<std::mutex> guard(lock_);
    log_.SetFoldFailedFrames(fold);
}

DriverState CameraDevice::State() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
}

bool CameraDevice::LastBegin(CAMERASTREAMRECORD *record) const
{
    std::lock_guard<std::mutex> guard(lock_);
    // Opening a handle forgets the record, so this is false until a BEGIN succeeds; END and Close
    // keep it.
    if (!lastBegin_) return false;
    *record = *lastBegin_;
    return true;
}

bool CameraDevice::PropertyValue(DWORD id, DWORD *value) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return properties_.Get(id, value);
}

bool CameraDevice::LightOn() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return light_;
}

test::camera::FrameCounts CameraDevice::Frames() const
{
    std::lock_guard<std::mutex> guard(lock_);
    // The counts start again with each successful BEGIN and can still be read after the stream has
    // ended.
    return counts_;
}

} // namespace handset::camera
