// The file source: a clip plays in order at the frame clock and loops, a
// picture repeats, and a file that cannot be played fails INIT.
#include <algorithm>

#include "camera_test_support.h"

namespace camera_test {
namespace {

struct Rgb {
    int r, g, b;
};

// Full-range BT.601, as the camera program converts.
Rgb PixelAt(const BYTE *frame, DWORD width, DWORD x, DWORD y)
{
    // Each two-pixel group is four bytes, V, Y1, U, Y0, and x & ~1u steps back to its start. With
    // width 120, x = 5 and y = 0 the group starts at byte 8, and the odd x takes its luma from
    // byte 9; x = 4 would take byte 11. Both pixels share U and V.
    const BYTE *pair = frame + (static_cast<size_t>(y) * width + (x & ~1u)) * 2;
    const double luma = (x & 1) ? pair[1] : pair[3], u = pair[2] - 128.0, v = pair[0] - 128.0;
    auto clamp = [](double c) { return std::clamp(static_cast<int>(c + 0.5), 0, 255); };
    return {clamp(luma + 1.402 * v), clamp(luma - 0.344 * u - 0.714 * v), clamp(luma + 1.772 * u)};
}

void ExpectColour(const BYTE *frame, DWORD width, DWORD height, Rgb expected)
{
    // The columns take in both edges, and the rows reach the last one, where a wrong stride or
    // crop would show. For 120x100 this reads columns 0, 61 and 119 on rows 25, 50 and 99.
    for (DWORD y : {height / 4, height / 2, height - 1})
        for (DWORD x : {0u, width / 2 + 1, width - 1}) {
            Rgb got = PixelAt(frame, width, x, y);
            EXPECT_NEAR(got.r, expected.r, 8) << x << "," << y;
            EXPECT_NEAR(got.g, expected.g, 8) << x << "," << y;
            EXPECT_NEAR(got.b, expected.b, 8) << x << "," << y;
        }
}

class FileSourceTest : public CameraDriverTest {};

TEST_F(FileSourceTest, ClipPlaysInOrderAndLoops)
{
    hooks::UseSource(hooks::Source::File, CAMERA_TEST_DATA "/four_colours.mkv");
    ASSERT_TRUE(Init()) << GetLastError();
    // At 10 frames a second, each 100 ms step of the clock below is worth exactly one frame.
    hooks::SetRate(10);
    // A crop at an odd column of 160x120, which the 64x48 clip covers.
    const CAMERASTREAMRECORD record = MakeRecord(2, 160, 120, 31, 10, 150, 109);
    const Rgb colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // The second pass needs Begin to start the clip afresh. Had it carried on after frame 9, its
    // first frame would be blue, not the expected green.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(Begin(record));
        for (DWORD k = 1; k <= 9; ++k) {
            SCOPED_TRACE("pass " + std::to_string(pass) + " frame " + std::to_string(k));
            handset::test::AdvanceClock(100);
            BYTE *frame = GetFrame();
            ASSERT_NE(frame, nullptr);
            // Red stands at time 0, so the first step already expects green. k = 4 wraps to red,
            // and k = 9 is green on the third time round.
            ExpectColour(frame, 120, 100, colours[k % 4]);
        }
        ASSERT_TRUE(End());
    }
}

TEST_F(FileSourceTest, PictureRepeats)
{
    hooks::UseSource(hooks::Source::File, CAMERA_TEST_DATA "/picture.png");
    ASSERT_TRUE(Init()) << GetLastError();
    hooks::SetUnlimited();
    for (const CAMERASTREAMRECORD &record : {FullMode(320, 240), MakeRecord(2, 1280, 1024, 105, 84, 1174, 939)}) {
        ASSERT_TRUE(Begin(record));
        // The crop edges are inclusive, hence the + 1: columns 105 to 1174 give 1070 pixels, and
        // rows 84 to 939 give 856.
        const DWORD width = static_cast<DWORD>(record.cropRight - record.cropLeft + 1);
        const DWORD height = static_cast<DWORD>(record.cropBottom - record.cropTop + 1);
        const size_t bytes = static_cast<size_t>(width) * height * 2;
        BYTE *frame = GetFrame();
        ASSERT_NE(frame, nullptr);
        // A copy is kept because a later GetFrame may hand back the same memory, which would then
        // be compared with itself.
        std::vector<BYTE> first(frame, frame + bytes);
        ExpectColour(first.data(), width, height, {0x30, 0x80, 0xC0});
        for (int i = 0; i < 3; ++i) {
            frame = GetFrame();
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(std::equal(first.begin(), first.end(), frame));
        }
        ASSERT_TRUE(End());
    }
}

TEST_F(FileSourceTest, FilesThatCannotPlayFailInit)
{
    const char *files[] = {CAMERA_TEST_DATA "/missing.mkv", CAMERA_TEST_DATA "/README.md", ""};
    for (const char *file : files) {
        SCOPED_TRACE(file);
        hooks::UseSource(hooks::Source::File, file);
        EXPECT_FALSE(Init());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPEN_FAILED));
        // A failed Init must leave the driver in Opened, which also lets the next file be tried
        // without opening it again.
        EXPECT_EQ(hooks::State(), hooks::DriverState::Opened);
    }
}

TEST_F(FileSourceTest, AbsentV4l2NodeFailsInit)
{
    hooks::UseSource(hooks::Source::V4l2, "/nonexistent/video9");
    EXPECT_FALSE(Init());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPEN_FAILED));
}

} // namespace
} // namespace camera_test
