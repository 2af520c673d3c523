// The device settings that choose the camera's source and rate: read at
// every open and INIT, overridden by the test hooks.
#include <fstream>
#include <sstream>

#include "camera_test_support.h"
#include "handset/device.h"
#include "handset/test/device.h"

namespace camera_test {
namespace {

// Writes camera settings to a temporary device and checks which source and rate the driver then
// uses. A test stores its settings with Set, reopens or initialises the camera so that they are
// read, and judges the result by the frames, the last error or the device log. The temporary
// device outlives the camera: it is made before the base SetUp and removed after the base
// TearDown, so the driver never runs without it.
class DriverSettingsTest : public CameraDriverTest {
protected:
    void SetUp() override
    {
        device_root_ = std::make_unique<handset::test::TemporaryDevice>();
        CameraDriverTest::SetUp();
    }
    void TearDown() override
    {
        CameraDriverTest::TearDown();
        device_root_.reset();
    }
    static void Set(const char *name, const std::string &value)
    {
        // A failed ASSERT leaves only Set; the calling test is marked as failed but goes on.
        ASSERT_TRUE(handset::device::WriteSetting(name, value)) << name;
    }
    std::string DeviceLog() const
    {
        // Reads the whole log again at each call. If the file cannot be opened the text is empty,
        // and the search for an expected entry then fails.
        std::ifstream in(device_root_->Root() + "/.handset/log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::unique_ptr<handset::test::TemporaryDevice> device_root_;
};

TEST_F(DriverSettingsTest, SourceSettingsApplyAtTheNextInit)
{
    struct Row {
        const char *name;
        const char *source, *file, *node;
        bool initOk;
        bool synthetic;  // frames carry the counter
        const char *logged;
    };
    // Each logged text is different, so an entry left by an earlier row cannot satisfy a later
    // one.
    const Row rows[] = {
        {"default", nullptr, nullptr, nullptr, true, true, nullptr},
        {"synthetic", "synthetic", nullptr, nullptr, true, true, nullptr},
        {"a file", "file", CAMERA_TEST_DATA "/four_colours.mkv", nullptr, true, false, nullptr},
        {"a missing file", "file", CAMERA_TEST_DATA "/missing.mkv", nullptr, false, false, "missing.mkv"},
        {"no file named", "file", nullptr, nullptr, false, false, "camera.file"},
        {"a missing V4L2 node", "v4l2", nullptr, "/nonexistent/video7", false, false, "/nonexistent/video7"},
        {"an unknown source", "webcam", nullptr, nullptr, false, false, "webcam"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // All three settings are written for each row, so no value carries over from the row
        // before.
        Set("camera.source", row.source ? row.source : "");
        Set("camera.file", row.file ? row.file : "");
        Set("camera.v4l2", row.node ? row.node : "");
        CloseHandle(device_);
        device_ = Open();
        // Opening works even with a bad source; the failure shows only at INIT.
        ASSERT_NE(device_, INVALID_HANDLE_VALUE);
        EXPECT_EQ(Init() != FALSE, row.initOk);
        if (row.logged) {
            EXPECT_NE(DeviceLog().find(row.logged), std::string::npos) << DeviceLog();
        }
        // Without INIT the driver would answer BEGIN with ERROR_NOT_READY.
        if (!row.initOk) continue;
        hooks::SetUnlimited();
        ASSERT_TRUE(Begin(FullMode(176, 144)));
        BYTE *frame = GetFrame();
        ASSERT_NE(frame, nullptr);
        DWORD counter = 0;
        EXPECT_EQ(hooks::DecodeCounter(frame, 176, 144, &counter), row.synthetic);
        EXPECT_TRUE(End());
    }
}

TEST_F(DriverSettingsTest, NoCameraAndTheHooksOverride)
{
    CloseHandle(device_);
    Set("camera.source", "none");
    device_ = Open();
    EXPECT_EQ(device_, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The setting still says none, so the open can succeed only because the hook takes precedence.
    hooks::UseSource(hooks::Source::Synthetic);
    device_ = Open();
    ASSERT_NE(device_, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Init());
}

TEST_F(DriverSettingsTest, RateSettingCapsTheModeRate)
{
    struct Row {
        const char *setting;
        DWORD mode;        // 0: 320x240, 1: 1280x1024
        DWORD period;      // ms to the first frame
    };
    // The lower of the setting and the mode's own rate counts, with the period rounded up to whole
    // milliseconds: 20 at 1280x1024 is held to 15, so 66.7 becomes 67, while 5 is kept and gives
    // 200. 0 and a word that is no number leave the mode's rate in force.
    const Row rows[] = {{"10", 0, 100}, {"30", 0, 34}, {"", 0, 34}, {"20", 1, 67}, {"5", 1, 200}, {"0", 0, 34},
                        {"fast", 0, 34}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.setting);
        Set("camera.rate", row.setting);
        // In the first row the driver is only opened and refuses DEINIT, so the state is accepted
        // instead. Either way INIT starts from Opened.
        ASSERT_TRUE(Request(IOCTL_CAMERA_DEINIT) || hooks::State() == hooks::DriverState::Opened);
        ASSERT_TRUE(Init());
        ASSERT_TRUE(Begin(row.mode ? FullMode(1280, 1024) : FullMode(320, 240)));
        // Tests both sides of the limit: for 10 frames a second nothing at 99 ms, a frame at 100.
        handset::test::AdvanceClock(row.period - 1);
        EXPECT_EQ(GetFrame(), nullptr);
        handset::test::AdvanceClock(1);
        EXPECT_NE(GetFrame(), nullptr);
        EXPECT_TRUE(End());
    }
}

} // namespace
} // namespace camera_test
