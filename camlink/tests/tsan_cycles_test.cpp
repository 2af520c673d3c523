// Begin/End and Init/Deinit cycles against timed and unlimited streams on
// the real clock: what the ThreadSanitizer build runs to find races between
// the caller's thread and the worker.
#include "camlink_test_support.h"

namespace camlink_test {
namespace {

// Raised on the worker and read on the test's thread, hence atomic.
std::atomic<int> g_frames{0};
// Runs on the worker. The count goes up last, so a caller that sees it knows the frame has been
// read.
void CountingCallback(BYTE *frame, DWORD frameBytes, DWORD *handled)
{
    // Touch the frame as the program does.
    volatile BYTE sum = frame[0] ^ frame[frameBytes - 1];
    (void)sum;
    *handled = 1;
    ++g_frames;
}

// Bounded by a number of yields, so a stalled stream fails the test and does not hang it.
bool WaitForFrames(int count)
{
    for (int i = 0; i < 20000000 && g_frames.load() < count; ++i) std::this_thread::yield();
    return g_frames.load() >= count;
}

class CamlinkCycleTest : public ::testing::TestWithParam<bool> {
protected:
    // No virtual clock is set, so End and Deinit can wait here without WithClock.
    void SetUp() override
    {
        hooks::Reset();
        if (GetParam()) hooks::SetUnlimited();
        else hooks::SetRate(30);
    }
    void TearDown() override { hooks::Reset(); }
};

TEST_P(CamlinkCycleTest, BeginEndAcrossKindsAndSizes)
{
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    struct Size {
        DWORD w, h;
        LONG l, t, r, b;
    };
    const Size sizes[] = {{176, 144, 0, 0, 175, 143}, {320, 240, 72, 48, 247, 191}, {640, 480, 0, 0, 639, 479},
                          {1280, 1024, 105, 84, 1174, 939}};
    for (BYTE kind = STREAM_PREVIEW; kind <= STREAM_VIDEO; ++kind)
        for (const Size &s : sizes) {
            STREAMCONFIG config = MakeConfig(kind, s.w, s.h, s.l, s.t, s.r, s.b, CountingCallback);
            // Cleared before Begin; cleared after it, frames already delivered would be lost from
            // the count.
            g_frames = 0;
            ASSERT_TRUE(Camera_Begin(&config));
            EXPECT_TRUE(WaitForFrames(2));
            EXPECT_TRUE(Camera_End());
            // A request from the caller's thread right after End, when the worker has just left
            // its stream.
            ASSERT_TRUE(Camera_SetProperty(CAMPROP_LEVEL5, kind));
        }
    EXPECT_TRUE(Camera_Deinit());
}

TEST_P(CamlinkCycleTest, InitDeinitWithAStreamRunning)
{
    for (int cycle = 0; cycle < 6; ++cycle) {
        DWORD status = 1;
        ASSERT_TRUE(Camera_Init(&status));
        STREAMCONFIG config = MakeConfig(STREAM_PREVIEW, 320, 240, 0, 0, 319, 239, CountingCallback);
        g_frames = 0;
        ASSERT_TRUE(Camera_Begin(&config));
        EXPECT_TRUE(WaitForFrames(1));
        // Odd cycles stop the stream first; even cycles leave a running stream for Deinit to stop.
        if (cycle % 2) {
            EXPECT_TRUE(Camera_End());
        }
        EXPECT_TRUE(Camera_Deinit());
    }
}

// false gives 30 frames a second, where the worker mostly waits; true gives frames without a
// pause.
INSTANTIATE_TEST_SUITE_P(Streams, CamlinkCycleTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Unlimited" : "Timed"; });

} // namespace
} // namespace camlink_test
