// The idle main window on the 176 x 220 screen with its photo bar, pixel for
// pixel against the reference picture kept beside this file. A mismatch
// leaves the actual picture and a difference picture in the build folder.
// To remake the reference (after a deliberate change of the look):
//   CAMDECK_REMAKE_REFERENCES=1 bin/camdeck_main_window_tests --gtest_filter='ScreenTest.*'
#include <cstdlib>
#include <filesystem>

#include "camera/app/tests/main_window_support.h"
#include "handset/test/gdi.h"

namespace camdeck_test {
namespace {

// Where two pictures differ: the reference dimmed, differing pixels red.
void SaveDifference(const std::string &path, const std::vector<std::uint8_t> &want,
                    const std::vector<std::uint8_t> &got, int width, int height)
{
    std::vector<std::uint16_t> out(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < out.size(); ++i) {
        bool same = want[i * 3] == got[i * 3] && want[i * 3 + 1] == got[i * 3 + 1] && want[i * 3 + 2] == got[i * 3 + 2];
        int grey = (want[i * 3] + want[i * 3 + 1] + want[i * 3 + 2]) / 6 + 64;
        out[i] = same ? static_cast<std::uint16_t>(((grey >> 3) << 11) | ((grey >> 2) << 5) | (grey >> 3)) : 0xF800;
    }
    handset::test::SaveRgb565Png(path, out.data(), width, height, width * 2);
}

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

    const std::string name = "camdeck-idle-176x220";
    const std::string actual = std::string(CAMDECK_TEST_OUTPUT) + "/" + name + "-actual.png";
    const std::string reference = std::string(CAMDECK_TEST_REFERENCES) + "/" + name + ".png";
    std::string error;
    ASSERT_TRUE(handset::test::SaveScreenshot(actual, &error)) << error;
    if (std::getenv("CAMDECK_REMAKE_REFERENCES")) {
        std::filesystem::copy_file(actual, reference, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(actual);
        return;
    }
    std::vector<std::uint8_t> want, got;
    int ww = 0, wh = 0, gw = 0, gh = 0;
    ASSERT_TRUE(handset::test::LoadPngRgb(reference, want, ww, wh, &error)) << error;
    ASSERT_TRUE(handset::test::LoadPngRgb(actual, got, gw, gh, &error)) << error;
    ASSERT_EQ(gw, 176);
    ASSERT_EQ(gh, 220);
    ASSERT_EQ(ww, gw);
    ASSERT_EQ(wh, gh);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < want.size(); i += 3)
        if (want[i] != got[i] || want[i + 1] != got[i + 1] || want[i + 2] != got[i + 2]) ++differing;
    if (differing) {
        std::string difference = std::string(CAMDECK_TEST_OUTPUT) + "/" + name + "-difference.png";
        SaveDifference(difference, want, got, gw, gh);
        ADD_FAILURE() << differing << " pixels differ; see " << actual << " and " << difference;
    } else {
        std::filesystem::remove(actual);
    }
}

} // namespace
} // namespace camdeck_test
