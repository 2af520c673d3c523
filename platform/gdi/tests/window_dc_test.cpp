// Window and screen DCs over test surfaces: origin, visible region, a DC
// that follows its window, the frame-buffer escapes, device caps, and
// drawing from two threads at once.
#include <thread>

#include "gdi_test_support.h"

using namespace gdi_test;
using handset::test::TestTarget;

namespace {

// A made-up handle that serves as a key for the test target and points to no object.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1230));

// One vector plays the frame buffer for both the screen and the window, so a test draws through a
// DC and then looks at the pixels in frame_. SetUp installs the screen; a test adds the window
// with PlaceWindow when it needs one.
class WindowDcTest : public GdiTest {
protected:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 12;

    void SetUp() override
    {
        // Runs first, so the object count is taken before the fixture sets anything up.
        GdiTest::SetUp();
        frame_.assign(kWidth * kHeight, 0);
        handset::test::SetTestScreen(&Screen());
    }
    void TearDown() override
    {
        // Screen and window target point into frame_, so both are withdrawn before the fixture's
        // memory goes. The refusals are lifted as well, whether or not a test made any, and the
        // base class counts objects last.
        handset::test::SetTestScreen(nullptr);
        handset::test::SetTestWindowTarget(kWindow, nullptr);
        for (int escape : {GETRAWFRAMEBUFFER, GETGXINFO}) handset::test::RefuseEscape(escape, false);
        GdiTest::TearDown();
    }

    const TestTarget &Screen()
    {
        // The stride is in bytes, two for each 565 pixel. The target lives in a member, so the
        // pointer given to SetTestScreen stays good for the whole test.
        screen_ = TestTarget{frame_.data(), kWidth, kHeight, kWidth * 2, {}, {}};
        return screen_;
    }

    // A window at (4, 2) of 8 x 6 pixels, less what the given rectangles cover.
    void PlaceWindow(std::vector<RECT> visible)
    {
        // The rectangles are in screen coordinates, while drawing uses client coordinates from (4,
        // 2). The 8 x 6 size isn't passed on: it shows just in the rectangles a test lists. An
        // empty list doesn't hide the window, as the blit test draws with one.
        TestTarget t{frame_.data(), kWidth, kHeight, kWidth * 2, POINT{4, 2}, std::move(visible)};
        handset::test::SetTestWindowTarget(kWindow, &t);
    }

    // Marks any pixel that isn't zero, so black drawing looks the same as an untouched pixel;
    // tests that use this draw in white.
    std::vector<std::string> Picture() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < kHeight; ++y) {
            std::string row;
            for (int x = 0; x < kWidth; ++x) row += frame_[y * kWidth + x] ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    // Reaches far beyond the 16 x 12 frame on all sides, so whatever stays unpainted was held back
    // by clipping.
    void FillAll(HDC dc)
    {
        RECT all{-100, -100, 100, 100};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }

    // Rows follow each other without padding: pixel (x, y) is at y * kWidth + x. The targets hold
    // its address, so it must not be resized during a test.
    std::vector<std::uint16_t> frame_;
    TestTarget screen_;
};

TEST_F(WindowDcTest, ScreenDcDrawsIntoTheFrameBuffer)
{
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    RECT r{1, 1, 3, 2};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The right edge is exclusive: columns 1 and 2 are painted, column 3 is not.
    EXPECT_EQ(frame_[1 * kWidth + 1], 0xFFFF);
    EXPECT_EQ(frame_[1 * kWidth + 2], 0xFFFF);
    EXPECT_EQ(frame_[1 * kWidth + 3], 0);
    EXPECT_FALSE(DeleteDC(dc));   // GetDC's DCs go back with ReleaseDC
    // Naming the wrong window fails and leaves the DC in use, which is why the next release still
    // succeeds. A second release of the same DC fails again.
    EXPECT_EQ(ReleaseDC(kWindow, dc), 0);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    MemoryDc memory;
    // A memory DC is given back with DeleteDC and is refused here.
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
}

TEST_F(WindowDcTest, WindowDcDrawsInClientCoordinatesInsideItsVisibleRegion)
{
    // A window above covers (8, 2)-(12, 5) of the screen.
    PlaceWindow({RECT{4, 2, 8, 8}, RECT{8, 5, 12, 8}});
    HDC dc = GetDC(kWindow);
    ASSERT_NE(dc, nullptr);
    FillAll(dc);
    // Rows 2 to 4 show four columns and rows 5 to 7 all eight, which is the shape of the two
    // visible rectangles.
    EXPECT_EQ(Picture(), (std::vector<std::string>{
                             "................",
                             "................",
                             "....####........",
                             "....####........",
                             "....####........",
                             "....########....",
                             "....########....",
                             "....########....",
                             "................",
                             "................",
                             "................",
                             "................",
                         }));
    std::fill(frame_.begin(), frame_.end(), 0);
    RECT corner{0, 0, 1, 1};
    FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Client (0, 0) lands on screen (4, 2).
    EXPECT_EQ(frame_[2 * kWidth + 4], 0xFFFF);
    EXPECT_EQ(ReleaseDC(kWindow, dc), 1);
}

TEST_F(WindowDcTest, KeptDcFollowsTheVisibleRegion)
{
    // When the DC is fetched, just two columns of the window can be seen.
    PlaceWindow({RECT{4, 2, 6, 8}});
    HDC dc = GetDC(kWindow);
    PlaceWindow({RECT{4, 2, 12, 8}});   // the window above went away
    FillAll(dc);
    // The last pixel of the window, (11, 7), lay outside the region known at GetDC. Painting it
    // proves that the region is looked up when drawing and not kept from the start.
    EXPECT_EQ(frame_[7 * kWidth + 11], 0xFFFF);

    // The DC's own clip comes on top, in client coordinates.
    std::fill(frame_.begin(), frame_.end(), 0);
    ExcludeClipRect(dc, 0, 0, 4, 6);
    FillAll(dc);
    // Client columns 0 to 3 are screen columns 4 to 7, so 7 is the last one excluded and 8 the
    // first one painted.
    EXPECT_EQ(frame_[2 * kWidth + 7], 0);
    EXPECT_EQ(frame_[2 * kWidth + 8], 0xFFFF);

    // A destroyed window's DC draws nothing.
    std::fill(frame_.begin(), frame_.end(), 0);
    handset::test::SetTestWindowTarget(kWindow, nullptr);
    FillAll(dc);
    EXPECT_EQ(std::count(frame_.begin(), frame_.end(), 0xFFFF), 0);
    ReleaseDC(kWindow, dc);
}

TEST_F(WindowDcTest, GetDcOfAnUnknownWindowFails)
{
    SetLastError(0);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x9990))), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // The same call fails for the screen itself once there is none.
    handset::test::SetTestScreen(nullptr);
    EXPECT_EQ(GetDC(nullptr), nullptr);
}

TEST_F(WindowDcTest, BlitsBetweenAWindowAndAMemoryBitmap)
{
    PlaceWindow({});
    // Screen (5, 3) is client (1, 1), the corner the first blit reads from.
    frame_[3 * kWidth + 5] = 0xF800;
    HDC window = GetDC(kWindow);
    Dib dib;
    MakeDib(dib, Kind::Bgr888, 2, 2);
    MemoryDc memory(dib.bitmap);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 2, 2, window, 1, 1, SRCCOPY));
    EXPECT_EQ(dib.At24(0, 0), RGB(255, 0, 0));
    // Goes back to client (1, 1), the pixel that was red, so finding blue there proves the way
    // back and the conversion from 24 to 16 bits.
    dib.Set24(1, 1, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(window, 0, 0, 2, 2, memory, 0, 0, SRCCOPY));
    EXPECT_EQ(frame_[3 * kWidth + 5], 0x001F);
    ReleaseDC(kWindow, window);
}

TEST_F(WindowDcTest, EscapesHandOutTheFrameBuffer)
{
    PlaceWindow({});
    HDC window = GetDC(kWindow);
    MemoryDc memory;
    // A memory DC must give the same answers as the window's, describing the screen and not its
    // own bitmap.
    for (HDC dc : {window, static_cast<HDC>(memory)}) {
        // Both structure sizes are accepted, and the fields read the same either way.
        for (int size : {RAW_FRAME_BUFFER_INFO_SIZE32, static_cast<int>(sizeof(RawFrameBufferInfo))}) {
            SCOPED_TRACE(size);
            RawFrameBufferInfo raw{};
            ASSERT_EQ(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, size, reinterpret_cast<LPSTR>(&raw)), 1);
            EXPECT_EQ(raw.wFormat, FORMAT_565);
            EXPECT_EQ(raw.wBPP, 16);
            EXPECT_EQ(raw.pFramePointer, frame_.data());
            // Both strides are in bytes: 2 from pixel to pixel, 32 from row to row.
            EXPECT_EQ(raw.cxStride, 2);
            EXPECT_EQ(raw.cyStride, kWidth * 2);
            EXPECT_EQ(raw.cxPixels, kWidth);
            EXPECT_EQ(raw.cyPixels, kHeight);
        }
        for (int size : {GX_DEVICE_INFO_SIZE32, static_cast<int>(sizeof(GXDeviceInfo))}) {
            SCOPED_TRACE(size);
            GXDeviceInfo gx{};
            // Set by the caller, and must still be there after the call.
            gx.idVersion = 100;
            ASSERT_EQ(ExtEscape(dc, GETGXINFO, 0, nullptr, size, reinterpret_cast<LPSTR>(&gx)), 1);
            EXPECT_EQ(gx.idVersion, 100);
            EXPECT_EQ(gx.pvFrameBuffer, frame_.data());
            EXPECT_EQ(gx.cbStride, static_cast<DWORD>(kWidth * 2));
            EXPECT_EQ(gx.cxWidth, static_cast<DWORD>(kWidth));
            EXPECT_EQ(gx.cyHeight, static_cast<DWORD>(kHeight));
            EXPECT_EQ(gx.cBPP, 16u);
            EXPECT_EQ(gx.ffFormat, static_cast<DWORD>(kfDirect565));
        }
    }
    char buffer[256] = {};
    // An escape number other than the two supported ones returns 0.
    EXPECT_EQ(ExtEscape(window, 8, 0, nullptr, sizeof buffer, buffer), 0);

    // Refused one at a time, as the preview's fallback order needs.
    handset::test::RefuseEscape(GETRAWFRAMEBUFFER, true);
    RawFrameBufferInfo raw{};
    GXDeviceInfo gx{};
    EXPECT_EQ(ExtEscape(window, GETRAWFRAMEBUFFER, 0, nullptr, RAW_FRAME_BUFFER_INFO_SIZE32, reinterpret_cast<LPSTR>(&raw)), 0);
    // Refusing one escape leaves the other working.
    EXPECT_EQ(ExtEscape(window, GETGXINFO, 0, nullptr, GX_DEVICE_INFO_SIZE32, reinterpret_cast<LPSTR>(&gx)), 1);
    handset::test::RefuseEscape(GETGXINFO, true);
    EXPECT_EQ(ExtEscape(window, GETGXINFO, 0, nullptr, GX_DEVICE_INFO_SIZE32, reinterpret_cast<LPSTR>(&gx)), 0);
    ReleaseDC(kWindow, window);

    // Without a screen a memory DC has no frame buffer to give.
    handset::test::RefuseEscape(GETRAWFRAMEBUFFER, false);
    // The refusal was lifted just before, so the 0 below can come from nothing but the missing
    // screen.
    handset::test::SetTestScreen(nullptr);
    EXPECT_EQ(ExtEscape(memory, GETRAWFRAMEBUFFER, 0, nullptr, RAW_FRAME_BUFFER_INFO_SIZE32, reinterpret_cast<LPSTR>(&raw)), 0);
}

TEST_F(WindowDcTest, DeviceCapsDescribeTheScreen)
{
    HDC dc = GetDC(nullptr);
    struct Case {
        int index;
        int value;
    } cases[] = {{LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {BITSPIXEL, 16}, {PLANES, 1}, {HORZRES, kWidth}, {VERTRES, kHeight}};
    // A memory DC reports the screen's values too, even with no bitmap of the screen's size in it.
    MemoryDc memory;
    for (const Case &c : cases) {
        EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.index;
        EXPECT_EQ(GetDeviceCaps(memory, c.index), c.value) << c.index;
    }
    ReleaseDC(nullptr, dc);
}

// Window and screen DC calls hold the screen lock, so a camera worker can
// blit while the interface thread paints (the thread sanitizer build checks it).
TEST_F(WindowDcTest, TwoThreadsDrawAtOnce)
{
    PlaceWindow({});
    // Each thread has a DC, a DIB and a memory DC of its own. What they share is the window's part
    // of the frame buffer.
    auto painter = [](std::uint16_t colour) {
        HDC dc = GetDC(kWindow);
        Dib dib;
        MakeDib(dib, Kind::Rgb565, 8, 6);
        Fill16(dib, colour);
        MemoryDc memory(dib.bitmap);
        for (int i = 0; i < 200; ++i) {
            BitBlt(dc, 0, 0, 8, 6, memory, 0, 0, SRCCOPY);
            // A black bar one column wide that moves right and starts over after 8 passes: at i =
            // 9 it covers column 1.
            RECT r{i % 8, 0, i % 8 + 1, 6};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        ReleaseDC(kWindow, dc);
    };
    std::thread a(painter, 0x1111), b(painter, 0x2222);
    // Both threads must be done before the frame is read and before TearDown withdraws the window.
    a.join();
    b.join();
    // The window's final colours depend on which thread drew last, so they aren't checked. Pixel
    // (0, 0) lies outside the window and must stay untouched in any order.
    EXPECT_EQ(frame_[0], 0);
}

} // namespace
