// The simulated camera behind "CAM1:": its driver states, requests, frame
// clock and frame memory. One per process; the driver runs in the caller's
// thread and makes each frame when GETFRAME asks for it.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "handset/test/camera.h"
#include "platform/camera/call_log.h"
#include "platform/camera/camera_properties.h"
#include "platform/camera/camera_protocol.h"
#include "platform/camera/frame_source.h"
#include "platform/camera/property_pass.h"
#include "platform/devio/stream_driver.h"

namespace handset::camera {

// Funnels requests on "CAM1:" into one process-wide CameraDevice. Open hands out the stream
// handle, and a CameraHandle carries no data of its own: it passes its own address along with each
// IoControl call and on closing, so the device can tell one handle from another. Control takes
// that address and Serve does not, so whatever depends on the calling handle has to be settled
// before Serve. The test hooks work on the same object, so they share its state, and lock_, with
// the requests.
class CameraHandle;

// The sensor modes and their own rates.
bool IsSensorMode(DWORD width, DWORD height);
DWORD ModeRate(DWORD width, DWORD height);

// FALSE when the record is refused; else the stream it asks for.
bool CheckStreamRecord(const CAMERASTREAMRECORD &record, StreamGeometry *geometry);

// Left at its defaults it names the synthetic source, with nothing in detail.
struct SourceChoice {
    test::camera::Source kind = test::camera::Source::Synthetic;
    std::string detail;
};

class CameraDevice {
public:
    static CameraDevice &Instance();

    std::shared_ptr<devio::StreamDriverHandle> Open();
    BOOL Control(CameraHandle *handle, DWORD code, const void *in, DWORD inSize, void *out, DWORD outSize,
                 DWORD *written);
    void Close(CameraHandle *handle);

    // Test hooks.
    void Reset();
    void UseSource(const SourceChoice &choice);
    void QueueFrame(const std::vector<BYTE> &frame);
    void SetRate(std::optional<DWORD> rate);
    void SetUnlimited();
    void SetStepped();
    void ReleaseFrames(DWORD count);
    void FailCall(DWORD code, DWORD nth, DWORD error, DWORD propertyId);
    void DelayCall(DWORD code, DWORD milliseconds);
    void FailOpen(DWORD error);
    std::vector<test::camera::CallRecord> CallLogEntries() const;
    std::uint64_t DroppedCalls() const;
    void ClearCallLog();
    std::string DumpCallLog() const;
    void SetFoldFailedFrames(bool fold);
    test::camera::DriverState State() const;
    bool LastBegin(CAMERASTREAMRECORD *record) const;
    bool PropertyValue(DWORD id, DWORD *value) const;
    bool LightOn() const;
    test::camera::FrameCounts Frames() const;

private:
    enum class Pacing { Timed, Stepped, Unlimited };
    // One planned failure. Several can be pending at once, since faults_ is a list.
    struct Fault {
        DWORD code;
        DWORD remaining;  // 0: every call
        DWORD error;
        DWORD propertyId;
    };

    // Private, so that Instance is the only way for outside code to reach a device.
    CameraDevice();
    BOOL Serve(DWORD code, const void *in, DWORD inSize, void *out, DWORD outSize, DWORD *written);
    BOOL Init(void *out, DWORD *written);
    BOOL Deinit();
    BOOL Begin(const CAMERASTREAMRECORD &record);
    BOOL End();
    BOOL GetFrame(void *out, DWORD *written);
    bool TakeInjectedFault(DWORD code, const void *in, DWORD inSize, DWORD *error);
    std::unique_ptr<FrameSource> OpenSource(std::string *name, std::string *reason);
    void StopStream();
    void ReleaseSource();
    void Rebase();
    // Const and given the time, so asking which frame is due at a tick moves neither baseTick_ nor
    // baseFrame_.
    std::uint64_t DueFrame(unsigned long long now) const;
    DWORD TimedRate() const;
    void Log(test::camera::CallKind kind, DWORD code, const void *in, DWORD inSize, DWORD outSize, BOOL result,
             DWORD error);

    // Mutable so that const readers such as State can lock it.
    mutable std::mutex lock_;  // the state below; never held while waiting
    // Kept apart from lock_ because a delay may sleep inside a request: the sleeper holds up other
    // requests, but the hooks can still read and change the state.
    HANDLE callMutex_ = nullptr;  // serialises requests, their delays too (a layer wait)

    CameraHandle *holder_ = nullptr;
    test::camera::DriverState state_ = test::camera::DriverState::Absent;
    // Empty means that no source is chosen here. A plain SourceChoice could not express that,
    // because its default already names the synthetic one.
    std::optional<SourceChoice> sourceOverride_;
    Pacing pacing_ = Pacing::Timed;
    std::optional<DWORD> hookRate_;
    DWORD settingRate_ = 30;
    std::vector<Fault> faults_;
    std::vector<std::pair<DWORD, DWORD>> delays_;
    DWORD openError_ = 0;

    CameraProperties properties_;
    std::optional<PropertyPass> pass_;
    std::unique_ptr<FrameSource> source_;
    // Owns the frame memory: removing an entry frees its buffer and leaves pointers into it
    // dangling.
    std::vector<std::unique_ptr<BYTE[]>> pool_;
    // An index, where the initial -1 stands for no buffer.
    int lastBuffer_ = -1;
    StreamGeometry geometry_;
    std::optional<CAMERASTREAMRECORD> lastBegin_;
    bool light_ = false;
    DWORD modeRate_ = 30;
    unsigned long long baseTick_ = 0;
    std::uint64_t baseFrame_ = 0;
    std::uint64_t delivered_ = 0;
    std::uint64_t pendingReleases_ = 0;
    test::camera::FrameCounts counts_;
    std::deque<std::vector<BYTE>> scripted_;
    CallLog log_;
};

class CameraHandle final : public devio::StreamDriverHandle {
public:
    // The instance is looked up at each call, so the handle stores no device pointer that could go
    // stale.
    BOOL IoControl(DWORD code, const void *in, DWORD inSize, void *out, DWORD outSize, DWORD *written) override
    {
        return CameraDevice::Instance().Control(this, code, in, inSize, out, outSize, written);
    }
    // Closing without DEINIT stops the stream and releases the source.
    BOOL OnHandleClosed() override
    {
        // Close returns nothing, so the result here is TRUE whatever it finds.
        CameraDevice::Instance().Close(this);
        return TRUE;
    }
};

} // namespace handset::camera
