// The layer's frame helpers: YUYV windows packed into the camera's order
// (odd columns included), range expansion, and the burned-in counter.
#include <gtest/gtest.h>

#include <vector>

#include "platform/camera/frame_counter.h"
#include "platform/camera/frame_packing.h"

namespace {

using handset::camera::PackYuyvWindow;

// A YUYV picture whose every byte tells where it came from.
struct Picture {
    // Luma is x * 10 + y and differs for every pixel. Chroma comes from y * 16 + x / 2, which
    // differs for every pair because a row has only 6 pairs. The largest values are 112 for luma,
    // 174 for U and 200 for V, so nothing wraps in a byte.
    DWORD width = 12, height = 3;
    std::vector<BYTE> bytes;
    Picture()
    {
        for (DWORD y = 0; y < height; ++y)
            for (DWORD x = 0; x < width; x += 2) {
                const BYTE pair = static_cast<BYTE>(y * 16 + x / 2);
                bytes.insert(bytes.end(), {static_cast<BYTE>(x * 10 + y),          // Y0
                                           static_cast<BYTE>(100 + pair * 2),      // U
                                           static_cast<BYTE>((x + 1) * 10 + y),    // Y1
                                           static_cast<BYTE>(200 - pair * 2)});    // V
            }
    }
    int Luma(DWORD x, DWORD y) const { return x * 10 + y; }
    int U(DWORD pair, DWORD y) const { return 100 + (y * 16 + pair) * 2; }
    int V(DWORD pair, DWORD y) const { return 200 - (y * 16 + pair) * 2; }
};

TEST(FramePacking, WindowsAtEvenAndOddColumns)
{
    const Picture picture;
    struct Row {
        DWORD x, y, width, height;
    };
    // The windows at odd columns 1 and 9 both end at column 10, so their last group averages pairs
    // 4 and 5. Pair 5 is the last in the row, which makes this the furthest an odd window can
    // reach.
    for (Row row : {Row{0, 0, 12, 3}, Row{2, 1, 6, 2}, Row{1, 0, 10, 3}, Row{3, 2, 4, 1}, Row{9, 0, 2, 1}}) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y) + " " + std::to_string(row.width));
        // 0xEE is 238, above every value the picture can hold, so a byte the packer leaves
        // unwritten fails the comparison.
        std::vector<BYTE> out(row.width * row.height * 2, 0xEE);
        PackYuyvWindow(picture.bytes.data(), picture.width * 2, row.x, row.y, row.width, row.height, out.data());
        for (DWORD j = 0; j < row.height; ++j)
            for (DWORD i = 0; i < row.width; i += 2) {
                // Output groups run V, Y1, U, Y0, while the source runs Y0, U, Y1, V. For the
                // window at column 1, row 0, the first group has lumas 10 and 20, U (100 + 102 +
                // 1) / 2 = 101 and V (200 + 198 + 1) / 2 = 199.
                const BYTE *pair = &out[(j * row.width + i) * 2];
                const DWORD sx = row.x + i, sy = row.y + j;
                EXPECT_EQ(pair[3], picture.Luma(sx, sy)) << "Y0 is the left pixel, last";
                EXPECT_EQ(pair[1], picture.Luma(sx + 1, sy));
                // A pair straddling two source pairs takes their mean chroma.
                const int u = (sx & 1) ? (picture.U(sx / 2, sy) + picture.U(sx / 2 + 1, sy) + 1) / 2
                                       : picture.U(sx / 2, sy);
                const int v = (sx & 1) ? (picture.V(sx / 2, sy) + picture.V(sx / 2 + 1, sy) + 1) / 2
                                       : picture.V(sx / 2, sy);
                EXPECT_EQ(pair[2], u);
                EXPECT_EQ(pair[0], v);
            }
    }
}

TEST(FramePacking, LimitedRangeStretchesToFull)
{
    struct Row {
        BYTE in, luma, chroma;
    };
    // Luma maps 16..235 onto 0..255, so 128 becomes (128 - 16) * 255 / 219, about 130, while
    // chroma keeps its centre at 128. Inputs beyond the range, such as 0, 240 and 255 for luma,
    // must clamp and not wrap.
    const Row rows[] = {{16, 0, 0}, {235, 255, 255}, {128, 130, 128}, {240, 255, 255}, {0, 0, 0}, {255, 255, 255}};
    for (Row row : rows) {
        BYTE pair[4] = {row.in, row.in, row.in, row.in};
        handset::camera::ExpandLimitedRange(pair, 4);
        EXPECT_EQ(pair[1], row.luma) << int(row.in);
        EXPECT_EQ(pair[3], row.luma) << int(row.in);
        // Chroma is compared only at the ends and the centre of its own range, 16 to 240; the
        // chroma column of the other rows is not used.
        if (row.in == 16 || row.in == 240 || row.in == 128) {
            EXPECT_EQ(pair[0], row.chroma) << int(row.in);
        }
    }
}

TEST(FrameCounter, RoundTripsOnFramesOfAtLeast64x16)
{
    struct Row {
        DWORD width, height, counter;
    };
    // The sizes cover the smallest frame and one whose sides are not multiples of 16. The counters
    // include 0, which must still decode as found, and 0xFFFFFFFF, which needs all 32 bits to
    // survive.
    const Row rows[] = {{64, 16, 1}, {176, 144, 12345678}, {66, 17, 0xFFFFFFFFu}, {128, 96, 0}, {640, 480, 99999999}};
    for (Row row : rows) {
        std::vector<BYTE> frame(row.width * row.height * 2);
        // A bright, busy picture under the counter.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<BYTE>(200 + i % 50);
        handset::camera::BurnCounter(frame.data(), row.width, row.height, row.counter);
        DWORD decoded = 0;
        ASSERT_TRUE(handset::camera::DecodeCounter(frame.data(), row.width, row.height, &decoded));
        EXPECT_EQ(decoded, row.counter);
    }
    // The first buffer is two pixels too narrow for a counter. The second is large enough, so it
    // can only be refused for what it contains.
    std::vector<BYTE> small(62 * 16 * 2, 0), plain(64 * 16 * 2, 230);
    DWORD decoded = 0;
    EXPECT_FALSE(handset::camera::DecodeCounter(small.data(), 62, 16, &decoded));
    EXPECT_FALSE(handset::camera::DecodeCounter(plain.data(), 64, 16, &decoded)) << "no strip in a plain picture";
}

} // namespace
