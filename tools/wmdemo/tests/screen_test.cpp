// The demonstration program's screenshot, pixel for pixel against the
// committed pictures in both layouts. A mismatch leaves the actual picture
// and a difference picture in the build folder. To remake the references:
//   WMDEMO_REMAKE_REFERENCES=1 ctest -R wmdemo_screen_test
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/device.h"
#include "handset/test/gdi.h"
#include "handset/test/programs.h"

namespace {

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
        handset::test::ResetWindowSystem();
        handset::test::RemoveTemporaryDevice(root_);
    }
    std::string root_;
};

// A picture of where two pictures differ: the reference dimmed, differing
// pixels red.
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

    std::string name = std::string("wmdemo-") + layout.name;
    std::string actual = std::string(WMDEMO_OUTPUT) + "/" + name + "-actual.png";
    std::string reference = std::string(WMDEMO_REFERENCES) + "/" + name + ".png";
    ASSERT_TRUE(handset::test::SaveScreenshot(actual, &error)) << error;
    PostMessageW(window, WM_CLOSE, 0, 0);
    int status = -1;
    EXPECT_TRUE(handset::test::WaitForProgramExit(pid, 10000, &status));
    EXPECT_EQ(status, 0);

    if (std::getenv("WMDEMO_REMAKE_REFERENCES")) {
        std::filesystem::copy_file(actual, reference, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "remade " << reference;
    }
    std::vector<std::uint8_t> want, got;
    int ww = 0, wh = 0, gw = 0, gh = 0;
    ASSERT_TRUE(handset::test::LoadPngRgb(reference, want, ww, wh, &error)) << error;
    ASSERT_TRUE(handset::test::LoadPngRgb(actual, got, gw, gh, &error)) << error;
    ASSERT_EQ(gw, layout.width);
    ASSERT_EQ(gh, layout.height);
    ASSERT_EQ(ww, gw);
    ASSERT_EQ(wh, gh);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < want.size(); i += 3)
        if (want[i] != got[i] || want[i + 1] != got[i + 1] || want[i + 2] != got[i + 2]) ++differing;
    if (differing) {
        std::string difference = std::string(WMDEMO_OUTPUT) + "/" + name + "-difference.png";
        SaveDifference(difference, want, got, gw, gh);
        ADD_FAILURE() << differing << " pixels differ; see " << actual << " and " << difference;
    } else {
        std::filesystem::remove(actual);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenTest,
                         ::testing::Values(Layout{"176x220", 176, 220}, Layout{"240x320", 240, 320}),
                         [](const auto &info) { return std::string("L") + info.param.name; });

} // namespace
