// Screenshot files: 8-bit RGB PNG, 565 widened by bit replication, checked
// with ImageMagick's identify.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "handset/test/gdi.h"

namespace {

// Returns what the command writes to its standard output, or an empty string if it can't be
// started. The exit status is not looked at; a failed command shows up as output that doesn't
// match.
std::string RunCommand(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        // A longer line arrives in pieces of up to 255 characters, which are joined again.
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

class PngTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process number and test name together keep parallel runs and neighbouring tests out of
        // each other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("gdi-png-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(PngTest, WritesRgbThatImageMagickReads)
{
    // 3 x 2 with a padded stride: red, a 565 value with low bits, white; then black, green, blue.
    const int stride = 8;
    // The stride is in bytes: 8 / 2 gives 4 pixels a row, times 2 rows. The fourth pixel of each
    // row is padding and keeps 0x5555, so a writer that ignored the stride would put it into the
    // picture.
    std::vector<std::uint16_t> pixels(stride / 2 * 2, 0x5555);
    // 0x11AA splits into red 2, green 13 and blue 10. Repeating the top bits below gives 2 * 8 + 0
    // = 16, 13 * 4 + 0 = 52 and 10 * 8 + 2 = 82, the colour expected at (1, 0).
    const std::uint16_t values[2][3] = {{0xF800, 0x11AA, 0xFFFF}, {0x0000, 0x07E0, 0x001F}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pixels[y * stride / 2 + x] = values[y][x];
    std::string path = (folder_ / "shot.png").string();
    std::string error;
    // The checks below need the file, so the test stops here if it wasn't written.
    ASSERT_TRUE(handset::test::SaveRgb565Png(path, pixels.data(), 3, 2, stride, &error)) << error;

    EXPECT_EQ(RunCommand("/usr/bin/identify -format '%w %h %z %[channels]' " + path), "3 2 8 srgb");
    struct Case {
        int x, y;
        const char *colour;
    } cases[] = {
        {0, 0, "srgb(255,0,0)"}, {1, 0, "srgb(16,52,82)"}, {2, 0, "srgb(255,255,255)"},
        {0, 1, "srgb(0,0,0)"},   {1, 1, "srgb(0,255,0)"},  {2, 1, "srgb(0,0,255)"},
    };
    for (const Case &c : cases) {
        std::string format = "'%[pixel:p{" + std::to_string(c.x) + "," + std::to_string(c.y) + "}]'";
        std::string got = RunCommand("/usr/bin/identify -format " + format + " " + path);
        // ImageMagick names some colours instead of giving their numbers.
        if (got == "red") got = "srgb(255,0,0)";
        if (got == "white") got = "srgb(255,255,255)";
        if (got == "black") got = "srgb(0,0,0)";
        if (got == "lime") got = "srgb(0,255,0)";
        if (got == "blue") got = "srgb(0,0,255)";
        EXPECT_EQ(got, c.colour) << c.x << "," << c.y;
    }

    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(handset::test::LoadPngRgb(path, rgb, width, height, &error)) << error;
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // Three bytes a pixel without padding, so the pixel at (1, 0) starts at index 3.
    EXPECT_EQ((std::vector<int>{rgb[3], rgb[4], rgb[5]}), (std::vector<int>{16, 52, 82}));
}

TEST_F(PngTest, ReportsFilesItCannotWriteOrRead)
{
    std::uint16_t pixel = 0;
    std::string error;
    // The picture itself is valid, one pixel with a stride of 2 bytes; what fails is the folder
    // that doesn't exist.
    EXPECT_FALSE(handset::test::SaveRgb565Png((folder_ / "missing" / "x.png").string(), &pixel, 1, 1, 2, &error));
    EXPECT_FALSE(error.empty());
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    EXPECT_FALSE(handset::test::LoadPngRgb((folder_ / "none.png").string(), rgb, w, h, &error));
}

} // namespace
