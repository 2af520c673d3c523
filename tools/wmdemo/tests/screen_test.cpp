// The demonstration program's screenshot, pixel for pixel against the
// committed pictures in both layouts. A mismatch leaves the actual picture
// and a difference picture in the build folder. To remake the references:
//   WMDEMO_REMAKE_REFERENCES=1 ctest -R wmdemo_screen_test
#include <gtest/gtest.h>

#include <cstdlib>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/device.h"
#include "handset/test/gdi.h"
#include "handset/test/programs.h"

namespace {

// Each screen size gets a fresh temporary device whose layout is picked by name. The test
// registers and starts the demonstration program there, waits until its window is in front and
// idle, and matches the screen against the picture for that size. It then closes the window and
// checks the exit status, so start, drawing and shutdown are covered in one run.
struct Layout {
    const char *name;
    int width, height;
};

class ScreenTest : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override
    {
        handset::device::DeviceOptions options;
        options.layout = GetParam().name;
        root_ = handset::test::MakeTemporaryDevice(options);
        handset::test::ResetWindowSystem();
    }
    void TearDown() override
    {
        // The window system is reset before the device's directory is removed, the reverse of the
        // order in SetUp.
        handset::test::ResetWindowSystem();
        handset::test::RemoveTemporaryDevice(root_);
    }
    std::string root_;
};

TEST_P(ScreenTest, TheDemonstrationLooksAsItsReference)
{
    const Layout layout = GetParam();
    std::string error;
    ASSERT_TRUE(handset::test::RegisterProgram(u"\\Windows\\WmDemo.exe", WMDEMO_PROGRAM, &error)) << error;
    DWORD pid = 0;
    ASSERT_TRUE(handset::test::StartProgram(u"\\Windows\\WmDemo.exe", u"", &pid));
    HWND window = handset::test::WaitForForegroundWindow(u"WmDemo");
    ASSERT_TRUE(window);
    ASSERT_TRUE(handset::test::WaitForFrontIdle());

    handset::test::ReferenceMatch match = handset::test::MatchScreenshotReference(
        WMDEMO_OUTPUT, WMDEMO_REFERENCES, std::string("wmdemo-") + layout.name, layout.width, layout.height,
        std::getenv("WMDEMO_REMAKE_REFERENCES") != nullptr);
    // EXPECT, not ASSERT: after a mismatch the program must still be closed and its exit checked.
    EXPECT_EQ(match.failure, "");
    PostMessageW(window, WM_CLOSE, 0, 0);
    int status = -1;
    EXPECT_TRUE(handset::test::WaitForProgramExit(pid, 10000, &status));
    EXPECT_EQ(status, 0);
    // Skipping comes last because it returns from the test; the exit checks above also run when
    // remaking.
    if (match.remade) GTEST_SKIP() << "remade the reference";
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenTest,
                         ::testing::Values(Layout{"176x220", 176, 220}, Layout{"240x320", 240, 320}),
                         [](const auto &info) { return std::string("L") + info.param.name; });

} // namespace
