// What the driver's tests share: a fresh driver on virtual time, the device
// opened through the device table, and small request helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "handset/devio.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/test/camera.h"
#include "handset/test/clock.h"
#include "platform/camera/camera_protocol.h"

namespace camera_test {

namespace hooks = handset::test::camera;

constexpr DWORD kGenericRead = 0x80000000u;
constexpr DWORD kOpenExisting = 3;

// The crop edges are inclusive: a 640-pixel crop starting at 320 has its right edge at 959.
inline CAMERASTREAMRECORD MakeRecord(BYTE kind, DWORD width, DWORD height, LONG left, LONG top, LONG right,
                                     LONG bottom)
{
    CAMERASTREAMRECORD r{};
    r.kind = kind;
    r.width = width;
    r.height = height;
    r.cropLeft = left;
    r.cropTop = top;
    r.cropRight = right;
    r.cropBottom = bottom;
    r.hasPreviewRect = 1;
    r.previewRect[0] = 0;
    r.previewRect[1] = 20;
    r.previewRect[2] = 176;
    r.previewRect[3] = 152;
    r.driverParam0 = 32;
    r.driverParam1 = 32;
    r.driverParam2 = 64;
    r.outputMode = 2;
    // Inclusive like the crop, so this is the width less one.
    r.outputRight = right - left;
    r.outputBottom = bottom - top;
    return r;
}

// The whole sensor mode as the crop: 320 x 240 gives the edges 0 to 319 and 0 to 239.
inline CAMERASTREAMRECORD FullMode(DWORD width, DWORD height, BYTE kind = CAMERA_STREAM_PREVIEW)
{
    return MakeRecord(kind, width, height, 0, 0, static_cast<LONG>(width) - 1, static_cast<LONG>(height) - 1);
}

// A fresh driver on virtual time with "CAM1:" open.
class CameraDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are reset and the virtual clock is running before the device opens, so the
        // driver never starts on real time.
        hooks::Reset();
        handset::test::UseVirtualClock();
        device_ = Open();
        ASSERT_NE(device_, INVALID_HANDLE_VALUE) << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there may be no handle to close. The
        // device is closed before the clock and hooks are put back.
        if (device_ != INVALID_HANDLE_VALUE) CloseHandle(device_);
        handset::test::UseRealClock();
        // Set again for each test, so that one which turns it off does not affect the next.
        handset::test::SetUnsupportedAborts(true);
        hooks::Reset();
    }

    static HANDLE Open(const WCHAR *name = u"CAM1:")
    {
        return hooks::OpenDevice(name, kGenericRead, 0, kOpenExisting, 0);
    }

    BOOL Request(DWORD code, const void *in = nullptr, DWORD inSize = 0, void *out = nullptr, DWORD outSize = 0,
                 DWORD *written = nullptr)
    {
        // The cast is needed because DeviceIoControl takes a non-const input buffer.
        return DeviceIoControl(device_, code, const_cast<void *>(in), inSize, out, outSize, written, nullptr);
    }
    BOOL Init()
    {
        // The driver needs somewhere to write its status, but the tests look only at the call's
        // result.
        DWORD status = 7;
        return Request(IOCTL_CAMERA_INIT, nullptr, 0, &status, sizeof status);
    }
    BOOL Begin(const CAMERASTREAMRECORD &record) { return Request(IOCTL_CAMERA_BEGIN, &record, sizeof record); }
    BOOL End() { return Request(IOCTL_CAMERA_END); }
    BOOL SetProperty(DWORD id, DWORD value)
    {
        DWORD in[2] = {id, value};
        return Request(IOCTL_CAMERA_SETPROPERTY, in, sizeof in);
    }
    BOOL GetProperty(DWORD id, DWORD *value) { return Request(IOCTL_CAMERA_GETPROPERTY, &id, 4, value, 4); }
    // The next frame, or null when the driver has none.
    BYTE *GetFrame()
    {
        // The request returns a pointer to the frame, not its pixels. The memory is the driver's,
        // so callers copy what they want to keep.
        BYTE *frame = nullptr;
        if (!Request(IOCTL_CAMERA_GETFRAME, nullptr, 0, &frame, sizeof frame)) return nullptr;
        return frame;
    }
    // Starts a stepped stream and takes its first frame.
    std::vector<BYTE> OneFrame(const CAMERASTREAMRECORD &record)
    {
        hooks::SetStepped();
        EXPECT_TRUE(Begin(record)) << GetLastError();
        hooks::ReleaseFrames(1);
        BYTE *frame = GetFrame();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value;
        // hence the null check below.
        EXPECT_NE(frame, nullptr);
        std::vector<BYTE> bytes;
        if (frame != nullptr) {
            // Inclusive edges again: 0 to 175 by 0 to 143 is 176 * 144 * 2 = 50688 bytes.
            size_t size = static_cast<size_t>(record.cropRight - record.cropLeft + 1) *
                          (record.cropBottom - record.cropTop + 1) * 2;
            bytes.assign(frame, frame + size);
        }
        EXPECT_TRUE(End());
        return bytes;
    }

    HANDLE device_ = INVALID_HANDLE_VALUE;
};

} // namespace camera_test
