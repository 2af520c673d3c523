// camgrab's command line and output names.
#include <gtest/gtest.h>

#include "tools/camgrab/camgrab_options.h"
#include "tools/camgrab/frame_files.h"

namespace {

// The row with "%s-%n-%x-%d" would read arguments that do not exist if the pattern ever reached
// printf as a format. The others cover padding, the doubled percent sign, a pattern without a
// number and a percent sign at the end.
TEST(CamgrabOptions, FrameFileNamesNeverFormatTheUsersText)
{
    struct Row {
        const char *pattern;
        DWORD n;
        const char *expected;
    };
    const Row rows[] = {
        {"frame-%d.png", 7, "frame-7.png"},     {"frame-%03d.png", 7, "frame-007.png"},
        {"%02d-%d.raw", 3, "03-%d.raw"},         {"100%%-%d", 2, "100%-2"},
        {"plain.png", 4, "plain.png"},           {"%s-%n-%x-%d", 1, "%s-%n-%x-1"},
        {"trailing%", 5, "trailing%"},           {"%5d", 42, "   42"},
        {"%05d", 42, "00042"},
    };
    for (const Row &row : rows) EXPECT_EQ(camgrab::FrameFileName(row.pattern, row.n), row.expected) << row.pattern;
}

TEST(CamgrabOptions, ParsesAndRefuses)
{
    struct Row {
        std::vector<const char *> args;
        bool ok;
    };
    // The refused rows cover wrong item counts, values out of range, an unknown option and, with
    // "--count" alone, a missing value.
    const Row rows[] = {
        {{"--mode", "640x480", "--crop", "1,0,176,143", "--kind", "5", "--prop", "5=12", "--prop", "10=8"}, true},
        {{"--source", "file:/tmp/a b.mp4", "--count", "3", "--skip", "2", "--format", "yuyv"}, true},
        {{"--source", "v4l2:/dev/video2"}, true},
        {{"--source", "camera"}, false},
        {{"--mode", "640"}, false},
        {{"--crop", "1,2,3"}, false},
        {{"--kind", "7"}, false},
        {{"--prop", "5"}, false},
        {{"--count", "0"}, false},
        {{"--count", "-3"}, false},
        {{"--format", "jpeg"}, false},
        {{"--count"}, false},
        {{"--colour", "red"}, false},
    };
    for (const Row &row : rows) {
        std::vector<char *> argv{const_cast<char *>("camgrab")};
        for (const char *a : row.args) argv.push_back(const_cast<char *>(a));
        // Fresh for each row, so no option carries over from the one before.
        camgrab::Options options;
        std::string error;
        EXPECT_EQ(camgrab::ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error), row.ok)
            << row.args[0] << " " << error;
    }
    // Only --mode is given, so the crop and the output pattern must come from the defaults.
    std::vector<char *> argv{const_cast<char *>("camgrab"), const_cast<char *>("--mode"), const_cast<char *>("176x144")};
    camgrab::Options options;
    std::string error;
    ASSERT_TRUE(camgrab::ParseOptions(3, argv.data(), &options, &error));
    EXPECT_EQ(options.crop[2], 175) << "the crop defaults to the whole mode";
    EXPECT_EQ(options.crop[3], 143);
    EXPECT_EQ(options.out, "camgrab-%03d.png");
}

TEST(CamgrabOptions, RgbOfGreyAndExtremes)
{
    // V, Y1, U, Y0: a grey pair, then saturated chroma.
    const BYTE frame[8] = {128, 200, 128, 100, 255, 255, 0, 0};
    BYTE rgb[12];
    camgrab::FrameRowToRgb(frame, 4, rgb);
    // In the second pair V 255 adds 178 to red, the green term is 90 - 44 = 46, and U 0 takes 226
    // from blue. Luma 0 gives 178, -46 and -226, clamped to 178, 0, 0; luma 255 gives 433, 209 and
    // 29, clamped to 255, 209, 29.
    const BYTE expected[12] = {100, 100, 100, 200, 200, 200, 178, 0, 0, 255, 209, 29};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rgb[i], expected[i]) << i;
}

} // namespace
