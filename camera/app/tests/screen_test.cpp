// The idle main window on the 176 x 220 screen with its photo bar, pixel for
// pixel against the reference picture kept beside this file. A mismatch
// leaves the actual picture and a difference picture in the build folder.
// To remake the reference (after a deliberate change of the look):
//   CAMDECK_REMAKE_REFERENCES=1 bin/camdeck_main_window_tests --gtest_filter='ScreenTest.*'
#include <cstdlib>

#include "camera/app/tests/main_window_support.h"
#include "handset/test/control.h"

namespace camdeck_test {
namespace {

using ScreenTest = MainWindowTest;

TEST_F(ScreenTest, TheIdleMainWindowWithThePhotoBar)
{
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 176);
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 220);
    // As the capture modes leave a photo profile selected.
    SetProfiles({Profile(0, CAPTURE_PHOTO, u"Photo")});
    SetType(CAPTURE_PHOTO, CAPS_PHOTO);
    SetWindowTextW(Main(), u"Camdeck [Photo]");
    ASSERT_TRUE(g_app.UpdateMenuBar());
    InvalidateRect(Main(), nullptr, TRUE);
    Pump();

    handset::test::ReferenceMatch match = handset::test::MatchScreenshotReference(
        CAMDECK_TEST_OUTPUT, CAMDECK_TEST_REFERENCES, "camdeck-idle-176x220", 176, 220,
        std::getenv("CAMDECK_REMAKE_REFERENCES") != nullptr);
    EXPECT_EQ(match.failure, "");
}

} // namespace
} // namespace camdeck_test
