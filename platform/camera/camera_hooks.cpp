// The camera's test hooks over the one simulated camera, and the entry the
// device table opens "CAM1:" through.
#include "devio_open.h"
#include "handset/test/camera.h"
#include "platform/camera/camera_device.h"
#include "platform/camera/frame_counter.h"

namespace handset::camera {

// Joins two kinds of caller on the same CameraDevice: the device table, which opens the driver
// here, and tests, which call the free functions below. The forwarding hooks keep no state, so a
// setting made before an open and one made during a stream land in the same object. OpenDevice
// goes through devio instead, so a test opens the camera by name.
std::shared_ptr<devio::StreamDriverHandle> OpenCameraDriver() { return CameraDevice::Instance().Open(); }

} // namespace handset::camera

namespace handset::test::camera {

using handset::camera::CameraDevice;

void Reset() { CameraDevice::Instance().Reset(); }
void UseSource(Source source, const std::string &detail) { CameraDevice::Instance().UseSource({source, detail}); }
void QueueFrame(const std::vector<BYTE> &frame) { CameraDevice::Instance().QueueFrame(frame); }
// The number becomes a filled optional, so even 0 counts as a rate that was set. Only SetModeRate
// passes an empty one.
void SetRate(DWORD framesPerSecond) { CameraDevice::Instance().SetRate(framesPerSecond); }
void SetModeRate() { CameraDevice::Instance().SetRate(std::nullopt); }
void SetUnlimited() { CameraDevice::Instance().SetUnlimited(); }
void SetStepped() { CameraDevice::Instance().SetStepped(); }
void ReleaseFrames(DWORD count) { CameraDevice::Instance().ReleaseFrames(count); }
void FailCall(DWORD code, DWORD nth, DWORD error, DWORD propertyId)
{
    CameraDevice::Instance().FailCall(code, nth, error, propertyId);
}
void DelayCall(DWORD code, DWORD milliseconds) { CameraDevice::Instance().DelayCall(code, milliseconds); }
void FailOpen(DWORD error) { CameraDevice::Instance().FailOpen(error); }
std::vector<CallRecord> CallLog() { return CameraDevice::Instance().CallLogEntries(); }
std::uint64_t DroppedCalls() { return CameraDevice::Instance().DroppedCalls(); }
void ClearCallLog() { CameraDevice::Instance().ClearCallLog(); }
std::string DumpCallLog() { return CameraDevice::Instance().DumpCallLog(); }
void SetFoldFailedFrames(bool fold) { CameraDevice::Instance().SetFoldFailedFrames(fold); }
DriverState State() { return CameraDevice::Instance().State(); }
bool LastBegin(CAMERASTREAMRECORD *record) { return CameraDevice::Instance().LastBegin(record); }
bool PropertyValue(DWORD id, DWORD *value) { return CameraDevice::Instance().PropertyValue(id, value); }
bool LightOn() { return CameraDevice::Instance().LightOn(); }
FrameCounts Frames() { return CameraDevice::Instance().Frames(); }
bool DecodeCounter(const BYTE *frame, DWORD width, DWORD height, DWORD *counter)
{
    // The full qualification is needed: the bare name would find this function first and recurse
    // without end.
    return handset::camera::DecodeCounter(frame, width, height, counter);
}

HANDLE OpenDevice(const WCHAR *name, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    HANDLE handle = nullptr;
    // A FALSE return means that no handle came from the device layer. The caller then gets null,
    // not INVALID_HANDLE_VALUE, and nothing else is tried with the name.
    if (!devio::OpenIfDeviceName(name, access, share, disposition, flags, nullptr, &handle)) return nullptr;
    return handle;
}

} // namespace handset::test::camera
