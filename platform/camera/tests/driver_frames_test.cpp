// The frames of the synthetic source: sizes and crops, byte order, the
// light, determinism and motion, and how long a delivered frame stays intact.
#include "camera_test_support.h"

namespace camera_test {
namespace {

// Adds INIT to the shared setup, so each test can go straight to BEGIN.
class DriverFrameTest : public CameraDriverTest {
protected:
    void SetUp() override
    {
        CameraDriverTest::SetUp();
        ASSERT_TRUE(Init());
    }
};

int Luma(const std::vector<BYTE> &frame, DWORD width, DWORD x, DWORD y)
{
    // Code 8: V, Y1, U, Y0 with Y0 the left pixel.
    return frame[(static_cast<size_t>(y) * width + (x & ~1u)) * 2 + ((x & 1) ? 1 : 3)];
}

// The corner where the burned-in counter hides the scene, in the coordinates of the frame that
// carries it.
bool InCounter(DWORD x, DWORD y) { return x < 64 && y < 16; }

// Reduces a frame to one number for comparison with a stored one. The order of the bytes matters,
// and the multiplication wraps at 64 bits.
std::uint64_t Fnv(const std::vector<BYTE> &bytes)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (BYTE b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Compares each crop with the same window of a full frame. Both are the first frame of their
// stream, so the moving shape stands in the same place.
TEST_F(DriverFrameTest, CropsShowTheirWindowOfTheSensor)
{
    struct Row {
        const char *name;
        CAMERASTREAMRECORD record;
    };
    // The rows mix even and odd origins, since an odd left edge splits the sensor's pixel pairs.
    const Row rows[] = {
        {"1280x1024 zoomed to 640x480", MakeRecord(4, 1280, 1024, 320, 272, 959, 751)},
        {"176x144 video window of 320x240", MakeRecord(2, 320, 240, 72, 48, 247, 191)},
        {"1070x856 at an odd column", MakeRecord(2, 1280, 1024, 105, 84, 1174, 939)},
        {"odd left and top in 320x240", MakeRecord(2, 320, 240, 1, 3, 176, 146)},
        {"a far corner", MakeRecord(6, 160, 120, 95, 57, 158, 119)},
        {"full 352x288", FullMode(352, 288)},
        {"full 128x96", FullMode(128, 96)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CAMERASTREAMRECORD &r = row.record;
        const DWORD width = static_cast<DWORD>(r.cropRight - r.cropLeft + 1);
        const DWORD height = static_cast<DWORD>(r.cropBottom - r.cropTop + 1);
        std::vector<BYTE> full = OneFrame(FullMode(r.width, r.height));
        std::vector<BYTE> crop = OneFrame(r);
        ASSERT_EQ(crop.size(), static_cast<size_t>(width) * height * 2);
        DWORD counter = 0;
        if (width >= 64 && height >= 16) {
            EXPECT_TRUE(hooks::DecodeCounter(crop.data(), width, height, &counter));
        }
        int mismatches = 0;
        for (DWORD y = 0; y < height; ++y)
            for (DWORD x = 0; x < width; ++x) {
                const DWORD sx = x + static_cast<DWORD>(r.cropLeft), sy = y + static_cast<DWORD>(r.cropTop);
                // The counter sits in the corner of each frame, not of the sensor, so it covers a
                // different part of the scene in each; both parts are left out.
                if (InCounter(x, y) || InCounter(sx, sy)) continue;
                // Only luma is compared: at an odd left edge a pair averages the chroma of
                // different neighbours, so those bytes may rightly differ.
                if (Luma(crop, width, x, y) != Luma(full, r.width, sx, sy)) ++mismatches;
            }
        // Counting first gives one failure per row of the table instead of one per pixel.
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(DriverFrameTest, FrameBytesOfTheProgramsCrops)
{
    // The frame size is the crop's, whatever the mode.
    struct Row {
        CAMERASTREAMRECORD record;
        size_t bytes;
    };
    // The first size is 176 * 144 * 2, although its mode is 320 x 240.
    const Row rows[] = {
        {MakeRecord(2, 320, 240, 0, 0, 175, 143), 50688},
        {MakeRecord(4, 1280, 1024, 320, 272, 959, 751), 640 * 480 * 2},
        {FullMode(1280, 1024, CAMERA_STREAM_STILL), 1280 * 1024 * 2},
    };
    for (const Row &row : rows) {
        std::vector<BYTE> frame = OneFrame(row.record);
        EXPECT_EQ(frame.size(), row.bytes);
        DWORD counter = 0;
        EXPECT_TRUE(hooks::DecodeCounter(frame.data(), static_cast<DWORD>(row.record.cropRight - row.record.cropLeft + 1),
                                         static_cast<DWORD>(row.record.cropBottom - row.record.cropTop + 1), &counter));
        // Numbering starts again at 1 with each BEGIN.
        EXPECT_EQ(counter, 1u);
    }
}

TEST_F(DriverFrameTest, PairsCarryTheLeftPixelLast)
{
    // The bottom band is a left-to-right luma ramp, rising at every pixel in
    // modes up to 256 wide: byte 3 (the left pixel) below byte 1.
    for (DWORD width : {128u, 160u, 176u}) {
        const DWORD height = width == 128 ? 96 : width == 160 ? 120 : 144;
        SCOPED_TRACE(width);
        std::vector<BYTE> frame = OneFrame(FullMode(width, height));
        // The last row lies well inside the ramp, and the moving shape never gets that far down.
        const BYTE *row = frame.data() + static_cast<size_t>(height - 1) * width * 2;
        for (DWORD pair = 0; pair < width / 2; ++pair) {
            // At width 128 the first two pixels are 0 and 2; swapped bytes would make the order
            // fall instead of rise.
            EXPECT_LT(row[pair * 4 + 3], row[pair * 4 + 1]) << "pair " << pair;
            EXPECT_EQ(row[pair * 4], 128);
            EXPECT_EQ(row[pair * 4 + 2], 128);
        }
    }
}

TEST_F(DriverFrameTest, TheSceneIsDeterministicAndMoves)
{
    const CAMERASTREAMRECORD record = FullMode(160, 120);
    // Each call starts a new stream, so both results are frame 1 and match in their counter as
    // well.
    std::vector<BYTE> first = OneFrame(record);
    std::vector<BYTE> again = OneFrame(record);
    EXPECT_EQ(first, again);
    // The same bytes on every machine: the scene is integer arithmetic.
    EXPECT_EQ(Fnv(first), 0xf9cbc7b0b0f5a596ull) << std::hex << Fnv(first);

    hooks::SetStepped();
    ASSERT_TRUE(Begin(record));
    hooks::ReleaseFrames(1);
    BYTE *frame = GetFrame();
    ASSERT_NE(frame, nullptr);
    // Copied before the next request, since the driver may reuse its buffer.
    std::vector<BYTE> one(frame, frame + first.size());
    hooks::ReleaseFrames(1);
    frame = GetFrame();
    ASSERT_NE(frame, nullptr);
    std::vector<BYTE> two(frame, frame + first.size());
    EXPECT_TRUE(End());
    int changed = 0;
    // Starts below the counter, whose digit changes from 1 to 2 and would pass for motion.
    for (DWORD y = 16; y < 120; ++y)
        for (DWORD x = 0; x < 160; ++x)
            if (Luma(one, 160, x, y) != Luma(two, 160, x, y)) ++changed;
    EXPECT_GT(changed, 0) << "nothing moved between frames 1 and 2";
}

TEST_F(DriverFrameTest, LightStreamsLiftTheLuma)
{
    const CAMERASTREAMRECORD dark = FullMode(176, 144, CAMERA_STREAM_STILL);
    // The reference is a stream without light, taken as frame 1 like those below, so the shape's
    // position cancels out in the difference.
    std::vector<BYTE> plain = OneFrame(dark);
    struct Row {
        BYTE kind;
        bool light;
    };
    for (Row row : {Row{2, false}, Row{3, true}, Row{4, false}, Row{5, true}, Row{6, false}}) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        hooks::SetStepped();
        ASSERT_TRUE(Begin(FullMode(176, 144, row.kind)));
        EXPECT_EQ(hooks::LightOn(), row.light);
        hooks::ReleaseFrames(1);
        BYTE *frame = GetFrame();
        ASSERT_NE(frame, nullptr);
        std::vector<BYTE> bytes(frame, frame + plain.size());
        ASSERT_TRUE(End());
        // Checked after each kind, so a light left on cannot carry over into the next turn.
        EXPECT_FALSE(hooks::LightOn()) << "END turns the light off";
        // A field pixel (luma 96) left of the centre.
        EXPECT_EQ(Luma(bytes, 176, 20, 100) - Luma(plain, 176, 20, 100), row.light ? 24 : 0);
    }
    // The stream is left running on purpose: DEINIT has to turn the light off without an END
    // before it.
    ASSERT_TRUE(Begin(FullMode(176, 144, CAMERA_STREAM_STILL_FLASH)));
    ASSERT_TRUE(Request(IOCTL_CAMERA_DEINIT));
    EXPECT_FALSE(hooks::LightOn()) << "DEINIT turns the light off";
}

TEST_F(DriverFrameTest, TheLastStillFrameStaysIntactAfterEnd)
{
    hooks::SetStepped();
    ASSERT_TRUE(Begin(FullMode(640, 480, CAMERA_STREAM_STILL)));
    hooks::ReleaseFrames(1);
    BYTE *still = GetFrame();
    ASSERT_NE(still, nullptr);
    // A copy to compare with later; still itself goes on pointing into the driver's memory.
    std::vector<BYTE> copy(still, still + 640 * 480 * 2);
    ASSERT_TRUE(End());
    // The still pipeline may even write its planar frames there meanwhile.
    ASSERT_TRUE(Begin(FullMode(320, 240)));
    // Two frames, because a driver that alternates buffers might return to the still's memory only
    // on the second.
    for (int i = 0; i < 2; ++i) {
        hooks::ReleaseFrames(1);
        BYTE *frame = GetFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(frame, still);
    }
    // Read through the old pointer, after END and a whole new stream's frames.
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), still)) << "the still frame was overwritten";
    ASSERT_TRUE(End());
}

TEST_F(DriverFrameTest, TimedFramesFollowTheVirtualClock)
{
    // Ten frames a second, so each step of 100 ms makes exactly one frame due.
    hooks::SetRate(10);
    ASSERT_TRUE(Begin(FullMode(176, 144)));
    for (DWORD k = 1; k <= 5; ++k) {
        handset::test::AdvanceClock(100);
        BYTE *frame = GetFrame();
        ASSERT_NE(frame, nullptr) << k;
        DWORD counter = 0;
        ASSERT_TRUE(hooks::DecodeCounter(frame, 176, 144, &counter));
        EXPECT_EQ(counter, k);
        // Asking again without moving the clock yields nothing: a frame is handed out once.
        EXPECT_EQ(GetFrame(), nullptr);
    }
}

TEST_F(DriverFrameTest, ScriptedFramesPassUnchanged)
{
    // The fixture has already run INIT with the default source. The source is chosen at INIT, so
    // the device is reopened and initialised again after the switch.
    CloseHandle(device_);
    hooks::UseSource(hooks::Source::Scripted);
    device_ = Open();
    ASSERT_TRUE(Init());
    ASSERT_TRUE(SetProperty(CAMERA_PROP_SELECT10, 8));  // would invert any other source
    // Exactly the size of a 128 x 96 frame, so the source neither cuts nor pads it.
    std::vector<BYTE> a(128 * 96 * 2), b(128 * 96 * 2);
    for (size_t i = 0; i < a.size(); ++i) {
        // Two different patterns, so frames delivered in the wrong order would show.
        a[i] = static_cast<BYTE>(i * 7);
        b[i] = static_cast<BYTE>(i * 13 + 1);
    }
    hooks::QueueFrame(a);
    hooks::QueueFrame(b);
    // Lets the test take frames one after another without moving the clock or releasing them.
    hooks::SetUnlimited();
    ASSERT_TRUE(Begin(FullMode(128, 96)));
    BYTE *frame = GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), frame));
    frame = GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), frame));
    EXPECT_EQ(GetFrame(), nullptr) << "the queue is empty";
}

} // namespace
} // namespace camera_test
