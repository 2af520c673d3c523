// The driver's states and requests: what each request answers in each state,
// the buffer sizes it takes, BEGIN's checks, opening and closing.
#include <atomic>

#include "camera_test_support.h"

namespace camera_test {
namespace {

using hooks::DriverState;

// Sends each request to the driver in its different states and checks the result, the last error
// and the state left behind. It adds no INIT to the base fixture, so a test starts in Opened and
// calls Init and Begin itself as far as it needs. The camera takes one handle at a time, so a test
// closes device_ before it opens again, and then either stores the new handle there or marks it
// INVALID_HANDLE_VALUE. Time moves only when a test advances the clock, which makes the frame
// timing exact to the millisecond.
class DriverRequestTest : public CameraDriverTest {};

TEST_F(DriverRequestTest, EachRequestAnswersByState)
{
    struct Row {
        const char *name;
        DWORD code;
        BOOL opened, ready, streaming;  // TRUE, or the error in that state
    };
    // No error code in the table is 0, so one column can hold either success or the expected
    // error.
    const DWORD ok = 0;
    // The less obvious answers: END succeeds with no stream running, DEINIT is taken in the middle
    // of a stream, and GETFRAME in the ready state reports missing data, not a wrong state.
    const Row rows[] = {
        {"INIT", IOCTL_CAMERA_INIT, ok, ok, ERROR_BUSY},
        {"DEINIT", IOCTL_CAMERA_DEINIT, ERROR_NOT_READY, ok, ok},
        {"BEGIN", IOCTL_CAMERA_BEGIN, ERROR_NOT_READY, ok, ERROR_BUSY},
        {"END", IOCTL_CAMERA_END, ERROR_NOT_READY, ok, ok},
        {"SETPROPERTY", IOCTL_CAMERA_SETPROPERTY, ERROR_NOT_READY, ok, ok},
        {"GETPROPERTY", IOCTL_CAMERA_GETPROPERTY, ERROR_NOT_READY, ok, ok},
        {"GETFRAME", IOCTL_CAMERA_GETFRAME, ERROR_NOT_READY, ERROR_NO_DATA, ERROR_NO_DATA},
    };
    const CAMERASTREAMRECORD record = FullMode(320, 240);
    hooks::SetRate(0);  // stalled: GETFRAME never has a frame
    for (const Row &row : rows) {
        for (int state = 0; state < 3; ++state) {
            SCOPED_TRACE(std::string(row.name) + " in state " + std::to_string(state));
            // Bring the driver to the state from a fresh open.
            CloseHandle(device_);
            device_ = Open();
            ASSERT_NE(device_, INVALID_HANDLE_VALUE);
            if (state >= 1) {
                ASSERT_TRUE(Init());
            }
            if (state >= 2) {
                ASSERT_TRUE(Begin(record));
            }
            // 9 is a marker: the check for 0 after INIT proves that the driver wrote the status.
            DWORD status = 9, value = 0;
            // An id followed by its value. SETPROPERTY sends all 8 bytes, GETPROPERTY only the
            // first 4, which are the id.
            DWORD property[2] = {CAMERA_PROP_LEVEL5, 3};
            BYTE *frame = nullptr;
            BOOL result = FALSE;
            switch (row.code) {
            case IOCTL_CAMERA_INIT: result = Request(row.code, nullptr, 0, &status, 4); break;
            case IOCTL_CAMERA_BEGIN: result = Begin(record); break;
            case IOCTL_CAMERA_SETPROPERTY: result = Request(row.code, property, 8); break;
            case IOCTL_CAMERA_GETPROPERTY: result = Request(row.code, property, 4, &value, 4); break;
            // The output is a pointer, so its size is that of a pointer in this build; the 4 bytes
            // of a 32-bit one are refused in BufferSizesOutsideTheProtocolAreRefused.
            case IOCTL_CAMERA_GETFRAME: result = Request(row.code, nullptr, 0, &frame, sizeof frame); break;
            default: result = Request(row.code); break;
            }
            const DWORD expected = state == 0 ? row.opened : state == 1 ? row.ready : row.streaming;
            if (expected == ok) {
                EXPECT_TRUE(result) << GetLastError();
            } else {
                EXPECT_FALSE(result);
                EXPECT_EQ(GetLastError(), expected);
            }
            if (row.code == IOCTL_CAMERA_INIT && expected == ok) {
                EXPECT_EQ(status, 0u);
            }
        }
    }
}

// Walks one handle through the states. The second BEGIN needs no new INIT after END, and DEINIT
// goes from Streaming straight to Opened without an END.
TEST_F(DriverRequestTest, StatesFollowTheRequests)
{
    EXPECT_EQ(hooks::State(), DriverState::Opened);
    ASSERT_TRUE(Init());
    EXPECT_EQ(hooks::State(), DriverState::Ready);
    ASSERT_TRUE(Begin(FullMode(176, 144)));
    EXPECT_EQ(hooks::State(), DriverState::Streaming);
    ASSERT_TRUE(End());
    EXPECT_EQ(hooks::State(), DriverState::Ready);
    ASSERT_TRUE(Begin(FullMode(176, 144)));
    ASSERT_TRUE(Request(IOCTL_CAMERA_DEINIT));
    EXPECT_EQ(hooks::State(), DriverState::Opened);
    CloseHandle(device_);
    device_ = INVALID_HANDLE_VALUE;
    EXPECT_EQ(hooks::State(), DriverState::Absent);
}

TEST_F(DriverRequestTest, BufferSizesOutsideTheProtocolAreRefused)
{
    ASSERT_TRUE(Init());
    struct Row {
        const char *name;
        DWORD code;
        DWORD inSize, outSize;
        DWORD error;
    };
    // Each row breaks one rule, so the error has one cause. GETFRAME tells two faults apart: an
    // output too small for the pointer gives ERROR_INSUFFICIENT_BUFFER, while unwanted input gives
    // ERROR_INVALID_PARAMETER even though the output is large enough.
    const Row rows[] = {
        {"INIT with input", IOCTL_CAMERA_INIT, 4, 4, ERROR_INVALID_PARAMETER},
        {"INIT output short", IOCTL_CAMERA_INIT, 0, 3, ERROR_INVALID_PARAMETER},
        {"DEINIT with output", IOCTL_CAMERA_DEINIT, 0, 4, ERROR_INVALID_PARAMETER},
        {"BEGIN short", IOCTL_CAMERA_BEGIN, 75, 0, ERROR_INVALID_PARAMETER},
        {"BEGIN long", IOCTL_CAMERA_BEGIN, 77, 0, ERROR_INVALID_PARAMETER},
        {"BEGIN with output", IOCTL_CAMERA_BEGIN, 76, 4, ERROR_INVALID_PARAMETER},
        {"END with input", IOCTL_CAMERA_END, 4, 0, ERROR_INVALID_PARAMETER},
        {"SETPROPERTY short", IOCTL_CAMERA_SETPROPERTY, 4, 0, ERROR_INVALID_PARAMETER},
        {"SETPROPERTY long", IOCTL_CAMERA_SETPROPERTY, 12, 0, ERROR_INVALID_PARAMETER},
        {"GETPROPERTY no output", IOCTL_CAMERA_GETPROPERTY, 4, 0, ERROR_INVALID_PARAMETER},
        {"GETPROPERTY long input", IOCTL_CAMERA_GETPROPERTY, 8, 4, ERROR_INVALID_PARAMETER},
        {"GETFRAME 32-bit output", IOCTL_CAMERA_GETFRAME, 0, 4, ERROR_INSUFFICIENT_BUFFER},
        {"GETFRAME no output", IOCTL_CAMERA_GETFRAME, 0, 0, ERROR_INSUFFICIENT_BUFFER},
        {"GETFRAME with input", IOCTL_CAMERA_GETFRAME, 4, 8, ERROR_INVALID_PARAMETER},
        {"unknown code", CAMERA_CTL(8), 0, 0, ERROR_NOT_SUPPORTED},
        {"another device type", CTL_CODE(0x0102, 1, METHOD_BUFFERED, 3), 0, 4, ERROR_NOT_SUPPORTED},
    };
    // Two records, so that the 77-byte BEGIN still reads inside the array. Both are valid, which
    // leaves the size as the only reason to refuse.
    CAMERASTREAMRECORD in[2] = {FullMode(320, 240), FullMode(320, 240)};
    BYTE out[16] = {0xAB};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A refusal must also reset the byte count, here from 99 to 0.
        DWORD written = 99;
        std::memset(out, 0xAB, sizeof out);
        EXPECT_FALSE(Request(row.code, in, row.inSize, out, row.outSize, &written));
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(out[0], 0xAB) << "a refused request wrote its output";
    }
    // The refused DEINIT and BEGIN rows must not have moved the state.
    EXPECT_EQ(hooks::State(), DriverState::Ready);
}

TEST_F(DriverRequestTest, BeginChecksTheRecord)
{
    ASSERT_TRUE(Init());
    struct Row {
        const char *name;
        CAMERASTREAMRECORD record;
        bool accepted;
    };
    // Takes the record by value and returns the changed copy, so base stays as it is for the
    // following rows.
    auto with = [](CAMERASTREAMRECORD r, auto change) {
        change(r);
        return r;
    };
    const CAMERASTREAMRECORD base = FullMode(320, 240);
    const Row rows[] = {
        {"every sensor mode: 1280x1024", FullMode(1280, 1024), true},
        {"640x480", FullMode(640, 480), true},
        {"160x120", FullMode(160, 120), true},
        {"352x288", FullMode(352, 288), true},
        {"176x144", FullMode(176, 144), true},
        {"128x96", FullMode(128, 96), true},
        {"kinds 2 to 6: 6", with(base, [](auto &r) { r.kind = 6; }), true},
        {"kind 1", with(base, [](auto &r) { r.kind = 1; }), false},
        {"kind 7", with(base, [](auto &r) { r.kind = 7; }), false},
        {"not a sensor mode", FullMode(320, 200), false},
        {"width and height swapped", FullMode(240, 320), false},
        {"odd left bound", MakeRecord(2, 1280, 1024, 105, 84, 1174, 939), true},
        {"odd crop width", MakeRecord(2, 320, 240, 0, 0, 174, 143), false},
        {"one-pair crop", MakeRecord(2, 320, 240, 319 - 1, 239, 319, 239), true},
        {"right past the mode", MakeRecord(2, 320, 240, 2, 0, 321, 239), false},
        {"bottom past the mode", MakeRecord(2, 320, 240, 0, 1, 319, 240), false},
        {"negative left", MakeRecord(2, 320, 240, -2, 0, 317, 239), false},
        {"right before left", MakeRecord(2, 320, 240, 10, 0, 7, 239), false},
        {"bottom before top", MakeRecord(2, 320, 240, 0, 10, 319, 9), false},
        {"output window off by one", with(base, [](auto &r) { r.outputRight = 320; }), false},
        {"output window moved", with(base, [](auto &r) { r.outputLeft = 1; }), false},
        {"output mode 0, zero window",
         with(base, [](auto &r) { r.outputMode = 0, r.outputRight = 0, r.outputBottom = 0; }), true},
        {"output mode 0 with a window", with(base, [](auto &r) { r.outputMode = 0; }), false},
        {"output mode 1", with(base, [](auto &r) { r.outputMode = 1; }), false},
        {"preview fields and reserved byte are free",
         with(base, [](auto &r) { r.hasPreviewRect = 0, r.previewRect[2] = -5, r.reserved51 = 0xEE, r.driverParam2 = 1; }),
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BOOL result = Begin(row.record);
        EXPECT_EQ(result != FALSE, row.accepted) << GetLastError();
        if (result) {
            CAMERASTREAMRECORD last{};
            ASSERT_TRUE(hooks::LastBegin(&last));
            // The record must arrive byte for byte, including the fields that BEGIN does not
            // check.
            EXPECT_EQ(std::memcmp(&last, &row.record, sizeof last), 0);
            // Without END the next row's BEGIN would answer ERROR_BUSY, whatever its record holds.
            EXPECT_TRUE(End());
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            EXPECT_EQ(hooks::State(), DriverState::Ready);
        }
    }
}

TEST_F(DriverRequestTest, GetFrameSucceedsOncePerNewFrame)
{
    ASSERT_TRUE(Init());
    // 30 frames a second make a period of 33.3 ms counted from BEGIN, so frame 1 is not there at
    // 33 ms but is at 34 ms.
    hooks::SetRate(30);
    ASSERT_TRUE(Begin(FullMode(160, 120)));
    EXPECT_EQ(GetFrame(), nullptr) << "nothing is due at BEGIN";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
    handset::test::AdvanceClock(33);
    EXPECT_EQ(GetFrame(), nullptr) << "frame 1 is due after a whole period";
    handset::test::AdvanceClock(1);
    EXPECT_NE(GetFrame(), nullptr);
    EXPECT_EQ(GetFrame(), nullptr);
    // Three periods later: the newest frame, the two before it skipped.
    handset::test::AdvanceClock(100);
    BYTE *frame = GetFrame();
    ASSERT_NE(frame, nullptr);
    DWORD counter = 0;
    ASSERT_TRUE(hooks::DecodeCounter(frame, 160, 120, &counter));
    EXPECT_EQ(counter, 4u);
    EXPECT_EQ(GetFrame(), nullptr);
    // Skipped frames count as made: 2 delivered and 2 skipped give 4.
    hooks::FrameCounts counts = hooks::Frames();
    EXPECT_EQ(counts.delivered, 2u);
    EXPECT_EQ(counts.skipped, 2u);
    EXPECT_EQ(counts.made, 4u);
}

TEST_F(DriverRequestTest, LargestModeRunsAtFifteenFrames)
{
    ASSERT_TRUE(Init());
    ASSERT_TRUE(Begin(FullMode(1280, 1024)));
    // No rate is set here, so the mode's own rate applies. 1000 / 15 is 66.7 ms: nothing at 60 ms,
    // a frame at 60 + 7 = 67 ms.
    handset::test::AdvanceClock(60);
    EXPECT_EQ(GetFrame(), nullptr) << "15 frames a second: the first is due at 66 ms";
    handset::test::AdvanceClock(7);
    EXPECT_NE(GetFrame(), nullptr);
}

TEST_F(DriverRequestTest, UnlimitedAndStalledStreams)
{
    ASSERT_TRUE(Init());
    hooks::SetUnlimited();
    ASSERT_TRUE(Begin(FullMode(128, 96)));
    // Unlimited, each GETFRAME makes the next frame without any move of the clock, and the counter
    // shows that none is skipped.
    for (DWORD k = 1; k <= 3; ++k) {
        BYTE *frame = GetFrame();
        ASSERT_NE(frame, nullptr);
        DWORD counter = 0;
        ASSERT_TRUE(hooks::DecodeCounter(frame, 128, 96, &counter));
        EXPECT_EQ(counter, k);
    }
    // The new rate acts on the running stream, with no END and BEGIN: ten seconds later there is
    // still no frame.
    hooks::SetRate(0);
    handset::test::AdvanceClock(10000);
    EXPECT_EQ(GetFrame(), nullptr);
}

TEST_F(DriverRequestTest, DeviceNamesAndOpenForms)
{
    // The test's own handle holds the camera.
    HANDLE second = Open(u"cam1:");
    EXPECT_EQ(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(device_);
    device_ = INVALID_HANDLE_VALUE;

    // Two kinds of failure follow. A name in device form that matches no camera gives
    // INVALID_HANDLE_VALUE with an error, while a name in any of the other forms below gives
    // nullptr.
    EXPECT_EQ(Open(u"CAM2:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Open(u"COM1:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Open(u"CAM1"), nullptr) << "not a device name: left to the file system";
    EXPECT_EQ(Open(u"CAM1:x"), nullptr);
    EXPECT_EQ(Open(u"\\CAM1:"), nullptr);

    // With the aborts off, an unsupported form comes back as an error that the test can read.
    handset::test::SetUnsupportedAborts(false);
    struct Form {
        const char *name;
        DWORD access, share, disposition, flags;
    };
    // Each row changes one argument of the accepted form: read access, no sharing, open existing,
    // no flags. The camera was closed above, so a held camera cannot be what refuses them.
    const Form refused[] = {
        {"write only", 0x40000000u, 0, kOpenExisting, 0},
        {"no access", 0, 0, kOpenExisting, 0},
        {"shared", kGenericRead, 1, kOpenExisting, 0},
        {"create", kGenericRead, 0, 1, 0},
        {"flags", kGenericRead, 0, kOpenExisting, 0x80},
    };
    for (const Form &form : refused) {
        SCOPED_TRACE(form.name);
        EXPECT_EQ(hooks::OpenDevice(u"CAM1:", form.access, form.share, form.disposition, form.flags),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // 0xC0000000 is read and write access together. Write is accepted along with read, though not
    // alone.
    HANDLE readWrite = hooks::OpenDevice(u"Cam1:", 0xC0000000u, 0, kOpenExisting, 0);
    EXPECT_NE(readWrite, INVALID_HANDLE_VALUE);
    CloseHandle(readWrite);
}

TEST_F(DriverRequestTest, AbsentCameraIsNotFound)
{
    CloseHandle(device_);
    device_ = INVALID_HANDLE_VALUE;
    // A missing source and an injected open failure have to look the same to the caller: no handle
    // and ERROR_FILE_NOT_FOUND.
    hooks::UseSource(hooks::Source::None);
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    hooks::UseSource(hooks::Source::Synthetic);
    hooks::FailOpen(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // An error of 0 lifts the injected failure, and the next open works again.
    hooks::FailOpen(0);
    device_ = Open();
    EXPECT_NE(device_, INVALID_HANDLE_VALUE);
}

TEST_F(DriverRequestTest, ClosingWithoutDeinitReleasesTheCamera)
{
    ASSERT_TRUE(Init());
    ASSERT_TRUE(Begin(FullMode(320, 240, CAMERA_STREAM_VIDEO_LIGHT)));
    EXPECT_TRUE(hooks::LightOn());
    // Kept because device_ is about to be overwritten, and the closed handle is tried again at the
    // end.
    HANDLE old = device_;
    ASSERT_TRUE(CloseHandle(device_));
    device_ = Open();
    ASSERT_NE(device_, INVALID_HANDLE_VALUE) << "the camera stayed held";
    EXPECT_EQ(hooks::State(), DriverState::Opened);
    // The light went on with BEGIN, and nobody sent END or DEINIT, so the close itself must have
    // switched it off.
    EXPECT_FALSE(hooks::LightOn());
    // The old handle is gone.
    EXPECT_FALSE(DeviceIoControl(old, IOCTL_CAMERA_END, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(DriverRequestTest, DeviceIoControlArguments)
{
    ASSERT_TRUE(Init());
    DWORD id = CAMERA_PROP_LEVEL5, value = 0, written = 0;
    EXPECT_TRUE(Request(IOCTL_CAMERA_GETPROPERTY, &id, 4, &value, 4, &written));
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(value, 10u);
    // No bytes-returned pointer, as the handset allows.
    EXPECT_TRUE(DeviceIoControl(device_, IOCTL_CAMERA_GETPROPERTY, &id, 4, &value, 4, nullptr, nullptr));

    // An event is a valid handle but not a device, so it has to be refused just like nullptr and
    // INVALID_HANDLE_VALUE.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(DeviceIoControl(event, IOCTL_CAMERA_END, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(event);
    EXPECT_FALSE(DeviceIoControl(nullptr, IOCTL_CAMERA_END, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(DeviceIoControl(INVALID_HANDLE_VALUE, IOCTL_CAMERA_END, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    handset::test::SetUnsupportedAborts(false);
    // Zeroed, aligned bytes are enough here: the test only needs a non-null OVERLAPPED pointer.
    // END is allowed in the ready state, so that pointer is the only cause of the refusal.
    alignas(8) BYTE overlapped[32] = {};
    EXPECT_FALSE(DeviceIoControl(device_, IOCTL_CAMERA_END, nullptr, 0, nullptr, 0, &written,
                                 reinterpret_cast<LPOVERLAPPED>(overlapped)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(hooks::State(), DriverState::Ready);
}

TEST_F(DriverRequestTest, InjectedFailuresAndDelays)
{
    ASSERT_TRUE(Init());
    // The 2 picks which matching call fails, counted from here; calls 1 and 3 go through.
    hooks::FailCall(IOCTL_CAMERA_SETPROPERTY, 2, ERROR_GEN_FAILURE);
    EXPECT_TRUE(SetProperty(CAMERA_PROP_LEVEL5, 1));
    EXPECT_FALSE(SetProperty(CAMERA_PROP_LEVEL5, 2));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_TRUE(SetProperty(CAMERA_PROP_LEVEL5, 3)) << "only the second call fails";

    // With 0 as the call number each matching call fails, and the last argument limits the match
    // to one property, so LEVEL6 still works.
    hooks::FailCall(IOCTL_CAMERA_SETPROPERTY, 0, ERROR_NOT_READY, CAMERA_PROP_FLICKER);
    EXPECT_TRUE(SetProperty(CAMERA_PROP_LEVEL6, 1));
    EXPECT_FALSE(SetProperty(CAMERA_PROP_FLICKER, 2));
    EXPECT_FALSE(SetProperty(CAMERA_PROP_FLICKER, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    DWORD flicker = 0;
    // Read through the hook, not with GETPROPERTY, so the check does not depend on the request
    // path.
    ASSERT_TRUE(hooks::PropertyValue(CAMERA_PROP_FLICKER, &flicker));
    EXPECT_EQ(flicker, 1u) << "an injected failure changes nothing";

    hooks::DelayCall(IOCTL_CAMERA_END, 250);
    const DWORD before = GetTickCount();
    // The delay runs on the platform clock: another thread moves it.
    std::atomic<bool> done{false};
    // End blocks this thread until 250 ms have passed on the clock, so without a second thread it
    // would wait forever. The mover advances 50 ms at a time until done is set.
    HANDLE mover = CreateThread(
        nullptr, 0,
        [](LPVOID flag) -> DWORD {
            while (!static_cast<std::atomic<bool> *>(flag)->load()) handset::test::AdvanceClockAndSettle(50);
            return 0;
        },
        &done, 0, nullptr);
    EXPECT_TRUE(End());
    // Has to come before the wait, since the mover loops until it sees the flag. The wait in turn
    // has to finish before done goes out of scope, because the thread holds its address.
    done = true;
    // At least 250, not exactly: the mover may add further steps before it sees done.
    EXPECT_GE(GetTickCount() - before, 250u);
    WaitForSingleObject(mover, INFINITE);
    CloseHandle(mover);
}

TEST_F(DriverRequestTest, CallLogRecordsEveryCall)
{
    hooks::ClearCallLog();
    ASSERT_TRUE(Init());
    const CAMERASTREAMRECORD record = FullMode(176, 144);
    ASSERT_TRUE(Begin(record));
    // The clock has not moved since BEGIN, so no frame is due and all five calls fail.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetFrame(), nullptr);
    EXPECT_FALSE(SetProperty(CAMERA_PROP_LEVEL5, 21));
    std::vector<hooks::CallRecord> log = hooks::CallLog();
    // Eight calls give four entries: INIT, BEGIN, one for the five failed GETFRAMEs, and
    // SETPROPERTY.
    ASSERT_EQ(log.size(), 4u) << hooks::DumpCallLog();
    EXPECT_EQ(log[0].code, IOCTL_CAMERA_INIT);
    EXPECT_EQ(log[0].outputSize, 4u);
    EXPECT_TRUE(log[0].result);
    EXPECT_EQ(log[1].code, IOCTL_CAMERA_BEGIN);
    // Asserted before the memcmp, which would otherwise read past a shorter input.
    ASSERT_EQ(log[1].input.size(), sizeof record);
    EXPECT_EQ(std::memcmp(log[1].input.data(), &record, sizeof record), 0);
    EXPECT_EQ(log[2].code, IOCTL_CAMERA_GETFRAME);
    EXPECT_EQ(log[2].count, 5u) << "failed GETFRAMEs fold";
    EXPECT_EQ(log[2].lastError, static_cast<DWORD>(ERROR_NO_DATA));
    EXPECT_EQ(log[3].lastError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(log[3].thread, GetCurrentThreadId());
    EXPECT_LT(log[0].sequence, log[1].sequence);

    // With folding off, each failed GETFRAME gets an entry of its own.
    hooks::SetFoldFailedFrames(false);
    hooks::ClearCallLog();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetFrame(), nullptr);
    EXPECT_EQ(hooks::CallLog().size(), 3u);
    hooks::ClearCallLog();
    for (int i = 0; i < 5000; ++i) SetProperty(CAMERA_PROP_LEVEL5, 1);
    // Kept and dropped calls add up to 5000 whatever the log's capacity is. The sum also shows
    // that clearing the log sets the dropped count back to 0.
    EXPECT_EQ(hooks::CallLog().size() + hooks::DroppedCalls(), 5000u);
    EXPECT_GT(hooks::DroppedCalls(), 0u);
    EXPECT_NE(hooks::DumpCallLog().find("SETPROPERTY"), std::string::npos);
}

} // namespace
} // namespace camera_test
