// The Game API draws into the same frame buffer as the raw frame-buffer
// escape, reports the screen, and answers suspend and resume in any state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/device.h"
#include "handset/test/shell.h"

namespace {

// Opens and closes the Game API display on a real window and checks it against the raw frame
// buffer, the screen size and a log of the calls made. Setup builds a device with the layout under
// test, then the window, and empties the log last. Teardown undoes this in reverse, because the
// open-failure switch and the log are kept outside the fixture. Within a test, drawing has to come
// between opening and closing the display.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

class GameApi : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        handset::device::DeviceOptions options;
        // The parameter is the layout text itself, such as "176x220", which the drawing test later
        // compares with the reported size.
        options.layout = GetParam();
        device_ = std::make_unique<handset::test::TemporaryDevice>(options);
        handset::test::ResetWindowSystem();
        WNDCLASSW c{};
        c.lpfnWndProc = PlainProc;
        c.lpszClassName = u"GameApiTest";
        // Every test registers the same class name, so this depends on the window-system reset
        // having dropped the earlier registration.
        ASSERT_NE(RegisterClassW(&c), 0);
        window_ = CreateWindowExW(0, u"GameApiTest", u"", WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        handset::test::ClearGameApiCalls();
    }
    void TearDown() override
    {
        // Closes a display that a test left open, while its window still exists; the result is
        // ignored because often none is open.
        GXCloseDisplay();
        handset::test::FailGameApiOpen(false);
        handset::test::ClearGameApiCalls();
        handset::test::ResetWindowSystem();
        device_.reset();
    }

    RawFrameBufferInfo RawFrameBuffer()
    {
        RawFrameBufferInfo info{};
        HDC dc = GetDC(window_);
        // The escape fills the structure through a byte pointer and is given its size; a result
        // above zero means it was carried out.
        EXPECT_GT(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, reinterpret_cast<LPSTR>(&info)), 0);
        ReleaseDC(window_, dc);
        return info;
    }

    // Held by pointer because the device can only be built in SetUp, once the layout is known.
    std::unique_ptr<handset::test::TemporaryDevice> device_;
    HWND window_ = nullptr;
};

TEST_P(GameApi, DrawsIntoTheRawFrameBuffer)
{
    RawFrameBufferInfo raw = RawFrameBuffer();
    ASSERT_NE(raw.pFramePointer, nullptr);

    GXDisplayProperties properties = GXGetDisplayProperties();
    EXPECT_EQ(static_cast<int>(properties.cxWidth), raw.cxPixels);
    EXPECT_EQ(static_cast<int>(properties.cyHeight), raw.cyPixels);
    EXPECT_EQ(std::to_string(properties.cxWidth) + "x" + std::to_string(properties.cyHeight), GetParam());
    EXPECT_EQ(properties.cbxPitch, 2);
    // One row in bytes: a 240-pixel screen at two bytes a pixel has a pitch of 480.
    EXPECT_EQ(properties.cbyPitch, static_cast<LONG>(properties.cxWidth * 2));
    EXPECT_EQ(properties.cBPP, 16);
    EXPECT_EQ(properties.ffFormat, static_cast<DWORD>(kfDirect565));

    ASSERT_EQ(GXOpenDisplay(window_, 0), 1);
    void *frame = GXBeginDraw();
    // Both interfaces must give the same address, not just equal contents, so drawing through one
    // shows through the other.
    EXPECT_EQ(frame, raw.pFramePointer);
    EXPECT_EQ(GXEndDraw(), 1);
    EXPECT_EQ(GXCloseDisplay(), 1);
    // The raw frame-buffer escape leaves no entry; only GX calls are logged, in order.
    EXPECT_EQ(handset::test::GameApiCalls(),
              (std::vector<std::string>{"GXGetDisplayProperties", "GXOpenDisplay", "GXBeginDraw", "GXEndDraw",
                                        "GXCloseDisplay"}));
}

// Covers three states: before any open, while open, and after closing.
TEST_P(GameApi, SuspendAndResumeSucceedWhetherOrNotADisplayIsOpen)
{
    EXPECT_EQ(GXSuspend(), 1);
    EXPECT_EQ(GXResume(), 1);
    ASSERT_EQ(GXOpenDisplay(window_, 0), 1);
    EXPECT_EQ(GXSuspend(), 1);
    EXPECT_EQ(GXResume(), 1);
    EXPECT_EQ(GXCloseDisplay(), 1);
    EXPECT_EQ(GXSuspend(), 1);
}

TEST_P(GameApi, ASwitchMakesOpeningFail)
{
    handset::test::FailGameApiOpen(true);
    EXPECT_EQ(GXOpenDisplay(window_, 0), 0);
    handset::test::FailGameApiOpen(false);
    EXPECT_EQ(GXOpenDisplay(window_, 0), 1);
    // The failed attempt is logged as well, so two entries are expected for one success.
    EXPECT_EQ(handset::test::GameApiCalls(), (std::vector<std::string>{"GXOpenDisplay", "GXOpenDisplay"}));
}

TEST_P(GameApi, OutsideItsSubsetItFailsLoudly)
{
    // Lets the refused calls return null or 0 instead of ending the test program.
    handset::test::SetUnsupportedAborts(false);
    EXPECT_EQ(GXBeginDraw(), nullptr);               // no display open
    EXPECT_EQ(GXOpenDisplay(window_, GX_FULLSCREEN), 0);
    handset::test::SetUnsupportedAborts(true);
}

// Each of the four tests runs once per layout, eight runs in all.
INSTANTIATE_TEST_SUITE_P(Layouts, GameApi, ::testing::Values("176x220", "240x320"));

} // namespace
