// The main window's timers, on the virtual clock.
#include "camera/app/tests/main_window_support.h"
#include "handset/test/shell.h"

namespace camdeck_test {
namespace {

// Runs the main window's timer handlers one at a time and checks what they leave behind: logged
// calls, state bits in g_app, the area to repaint, and whether the timer will fire again. Some
// tests call OnTimer directly, others post or send WM_TIMER to the window. Before each test the
// application is put into photo preview, and a virtual clock lets periods be checked to the
// millisecond without waiting.
class TimerTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The clock comes before the windows and goes after them, so no timer of theirs is set or
        // killed outside virtual time.
        clock_ = std::make_unique<handset::test::VirtualClock>();
        MainWindowTest::SetUp();
        SetType(CAPTURE_PHOTO, CAPS_PHOTO);
        SetState(RUN_PREVIEW);
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        clock_.reset();
    }
    std::unique_ptr<handset::test::VirtualClock> clock_;
};

// ---- 120: the self-timer tick ---------------------------------------------------------

struct TickRow {
    const char *name;
    // The tick counter at the previous tick; the handler subtracts the time passed since then.
    DWORD lastTick;
    DWORD now;
    // Milliseconds still to run before the tick; the next field is what must remain after it.
    LONG remaining;
    LONG left;
    std::vector<std::string> calls;
};

class TickTable : public TimerTest, public testing::WithParamInterface<TickRow> {};

// Expected when the count of whole seconds changes; a tick within the same second redraws nothing.
const std::vector<std::string> kRedraw = {"UpdateSelfTimerOsd(0)", "RedrawIndicatorBands()"};
const std::vector<std::string> kFires = {"UpdateSelfTimerOsd(0)", "RedrawIndicatorBands()", "Shutter()"};

TEST_P(TickTable, CountsDownAcrossACounterWrap)
{
    const TickRow &row = GetParam();
    SetState(RUN_PREVIEW | RUN_SELFTIMER);
    ASSERT_TRUE(handset::test::SetVirtualTickCount(row.now));
    g_app.selfTimerTick = row.lastTick;
    g_app.selfTimerRemaining = row.remaining;
    // A real timer is set although the handler is called directly, so that the last check can tell
    // whether the handler killed it.
    SetTimer(Main(), TIMER_SELFTIMER, TIMER_SELFTIMER_MS, nullptr);
    EXPECT_EQ(g_app.OnTimer(TIMER_SELFTIMER), 0);
    EXPECT_EQ(Calls(), row.calls);
    EXPECT_EQ(g_app.selfTimerRemaining, row.left);
    // The stored tick moves up to now, so the next tick subtracts only the time that is new.
    if (row.remaining > 0) {
        EXPECT_EQ(g_app.selfTimerTick, row.now);
    }
    // Firing means that this very tick used up the rest. With nothing left beforehand there is no
    // shutter, and the timer and RUN_SELFTIMER stay.
    bool fired = row.left == 0 && row.remaining > 0;
    EXPECT_EQ(g_app.runState.Test(RUN_SELFTIMER) != FALSE, !fired);
    EXPECT_EQ(TimerFiresWithin(TIMER_SELFTIMER, 60), !fired);
}

// The difference is taken in unsigned 32 bits: 0x20 - 0xFFFFFFF0 is 48, so 2040 becomes 1992 and
// the whole seconds drop from 2 to 1. In the long wrap 0x1000 - 0xFFFFFF00 is 4352, more than the
// 3000 left, so the rest stops at 0 and does not go negative. From 40 to 0 the second stays 0, so
// the shutter goes without a redraw.
INSTANTIATE_TEST_SUITE_P(
    Rows, TickTable,
    testing::Values(TickRow{"SameSecond", 1000, 1050, 2050, 2000, {}},
                    TickRow{"NextSecond", 1000, 1050, 1030, 980, kRedraw},
                    TickRow{"AcrossTheWrap", 0xFFFFFFF0u, 0x20, 2040, 1992, kRedraw},
                    TickRow{"ReachesZeroInTheSameSecond", 1000, 1050, 40, 0, {"Shutter()"}},
                    TickRow{"AWrapPastTheRestFires", 0xFFFFFF00u, 0x1000, 3000, 0, kFires},
                    TickRow{"NothingLeft", 1000, 1050, 0, 0, {}}),
    [](const testing::TestParamInfo<TickRow> &info) { return std::string(info.param.name); });

// ---- 121: idle reset and battery ---------------------------------------------------

struct IdleRow {
    const char *name;
    bool open;
    bool inFront;
    int battery;        // -1: no reading
    // Whether the handler stops its own timer, which it does when the camera is closed or the
    // window is not in front.
    bool killed;
    int resets;
    bool lowBox;
};

class IdleTable : public TimerTest, public testing::WithParamInterface<IdleRow> {};

TEST_P(IdleTable, ResetsTheIdleTimerAndWatchesTheBattery)
{
    const IdleRow &row = GetParam();
    if (row.open) g_app.captureFlags.Set(CF_DEVICE_OPEN);
    // The other window takes the front place from the main window.
    if (!row.inFront) MakeOtherWindow();
    if (row.battery < 0) {
        ASSERT_TRUE(handset::test::SetNoBattery());
    } else {
        ASSERT_TRUE(handset::test::SetBattery(row.battery, false));
    }
    // Resets counted while the test was being set up must not add to the one expected from the
    // handler.
    handset::test::ClearServiceRecords();
    handset::test::MessageBoxHook boxes;
    SetTimer(Main(), TIMER_IDLE_CHECK, 5000, nullptr);
    EXPECT_EQ(g_app.OnTimer(TIMER_IDLE_CHECK), 0);
    EXPECT_EQ(handset::test::IdleTimerResets(), row.resets);
    auto shown = boxes.Boxes();
    EXPECT_EQ(shown.size(), row.lowBox ? 1u : 0u);
    if (row.lowBox && !shown.empty()) {
        EXPECT_EQ(shown[0].text.rfind(u"The camera cannot start.", 0), 0u);
        EXPECT_NE(shown[0].text.find(u"The battery is too low"), std::u16string::npos);
    }
    // The box took the activation and gave it back: that next activation
    // closes the program.
    MSG close;
    // PM_NOREMOVE only looks: the WM_CLOSE stays in the queue.
    EXPECT_EQ(PeekMessageW(&close, Main(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE, row.lowBox);
    if (!row.lowBox) {
        EXPECT_EQ(TimerFiresWithin(TIMER_IDLE_CHECK, 5000), !row.killed);
    }
}

// The last two rows also have the battery at 4, which brings the box in LowBattery. That none
// appears shows that a closed camera or a window behind ends the handler before the battery is
// looked at.
INSTANTIATE_TEST_SUITE_P(Rows, IdleTable,
                         testing::Values(IdleRow{"OpenInFront", true, true, 80, false, 1, false},
                                         IdleRow{"LowBattery", true, true, 4, false, 1, true},
                                         IdleRow{"NoBatteryReading", true, true, -1, false, 1, false},
                                         IdleRow{"CameraClosed", false, true, 4, true, 0, false},
                                         IdleRow{"NotInFront", true, false, 4, true, 0, false}),
                         [](const testing::TestParamInfo<IdleRow> &info) { return std::string(info.param.name); });

TEST_F(TimerTest, ALowBatteryClosesTheProgramAtTheNextActivation)
{
    g_app.captureFlags.Set(CF_DEVICE_OPEN);
    ASSERT_TRUE(handset::test::SetBattery(2, false));
    // The handles are kept in locals, because they are asked about after the program has closed
    // its windows.
    HWND main = Main(), service = g_app.serviceWindow;
    handset::test::MessageBoxHook boxes;
    g_app.OnTimer(TIMER_IDLE_CHECK);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The activation after the box: no camera start, the mark gone, WM_CLOSE on its way.
    EXPECT_FALSE(g_app.captureFlags.Test(CF_FATAL_SHOWN));
    EXPECT_TRUE(CallLog::Get().CallsOf({"StartCamera"}).empty());
    // The close was posted, not carried out, so both windows live until the queue is worked off.
    Pump();
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(service));
}

// ---- 125: the display failed ---------------------------------------------------------

TEST_F(TimerTest, AFailedDisplayShowsItsMessageAndCloses)
{
    // This flag decides: with it the handler reports and closes, without it the check is set
    // again, as the next test shows.
    g_app.captureFlags.Set(CF_OSD_FAILED);
    HWND main = Main();
    handset::test::MessageBoxHook boxes;
    g_app.OnTimer(TIMER_OSD_FAILED);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind(u"The camera's display could not be drawn.", 0), 0u);
    // Unlike the low battery, this closes the window before OnTimer returns; no message loop runs
    // in between.
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(TimerTest, WhileTheDisplayPaintsTheCheckRepeatsEvery125ms)
{
    // Starts with another period, so firing after 125 ms proves that the handler set the timer
    // anew.
    SetTimer(Main(), TIMER_OSD_FAILED, 500, nullptr);
    g_app.OnTimer(TIMER_OSD_FAILED);
    // The two waits add up: nothing within 124 ms, then the timer in the one that follows.
    EXPECT_FALSE(TimerFiresWithin(TIMER_OSD_FAILED, 124));
    EXPECT_TRUE(TimerFiresWithin(TIMER_OSD_FAILED, 1));
    EXPECT_TRUE(IsWindow(Main()));
}

// ---- 126, 127: after a pop-up opened --------------------------------------------------

class MenuTimerTest : public TimerTest {
protected:
    // Opens the main pop-up from the bar, as the right soft key does.
    HWND OpenMenu()
    {
        EXPECT_TRUE(g_app.UpdateMenuBar());
        Pump();
        // The key press arrives through the queue, so the menu exists only after the next Pump.
        handset::test::PressKey(VK_TSOFT2);
        Pump();
        HWND menu = FindWindowW(MENU_WINDOW_CLASS, nullptr);
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    // Returns the bounding rectangle of the area waiting to be painted, empty if there is none.
    // FALSE leaves the background alone.
    static RECT UpdateOf(HWND window)
    {
        RECT update{};
        GetUpdateRect(window, &update, FALSE);
        return update;
    }
};

TEST_F(MenuTimerTest, WithAMenuOpenOnlyTheBandsAroundThePreviewAndTheMenuRepaint)
{
    HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(g_app.drawSuspended.load(), 1);
    // A preview over the top of the screen leaves one rectangle below it.
    g_app.previewRect = CRect(0, 0, 176, 120);
    // Clears what opening the menu left to paint, so that the rectangles below come from the
    // handler alone.
    ValidateRect(Main(), nullptr);
    ValidateRect(menu, nullptr);
    g_app.OnTimer(TIMER_MENU_REDRAW);
    EXPECT_EQ(g_app.drawSuspended.load(), 0);
    RECT client{};
    GetClientRect(Main(), &client);
    // The preview covers rows 0 to 119, so the band runs from 120 to the bottom.
    EXPECT_EQ(CRect(UpdateOf(Main())), CRect(0, 120, 176, client.bottom));
    RECT menuClient{};
    GetClientRect(menu, &menuClient);
    EXPECT_EQ(CRect(UpdateOf(menu)), CRect(menuClient));
    // A preview in the middle leaves two: the whole screen is taken.
    g_app.previewRect = CRect(0, 20, 176, 152);
    ValidateRect(Main(), nullptr);
    g_app.OnTimer(TIMER_MENU_REDRAW);
    EXPECT_EQ(CRect(UpdateOf(Main())), CRect(client));
}

TEST_F(MenuTimerTest, WithoutAMenuTheWholeWindowRepaints)
{
    // Set by hand, since no menu was opened here to suspend the drawing.
    g_app.drawSuspended = 1;
    ValidateRect(Main(), nullptr);
    g_app.OnTimer(TIMER_MENU_REDRAW);
    EXPECT_EQ(g_app.drawSuspended.load(), 0);
    RECT client{};
    GetClientRect(Main(), &client);
    EXPECT_EQ(CRect(UpdateOf(Main())), CRect(client));
}

TEST_F(MenuTimerTest, TheGameApiResumesOnceTheMenuAndTheFrameAreGone)
{
    HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // Opening the menu may already have called the game API; only calls from here on are to be
    // counted.
    handset::test::ClearGameApiCalls();
    g_app.OnTimer(TIMER_GAPI_RESUME);
    EXPECT_TRUE(handset::test::GameApiCalls().empty());
    // While it has to wait, the handler keeps its timer going and tries again within 200 ms.
    EXPECT_TRUE(TimerFiresWithin(TIMER_GAPI_RESUME, 200));
    // Closed: while a frame is drawn the resume waits.
    handset::test::PressKey(VK_TSOFT2);
    Pump();
    ASSERT_EQ(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    // Stands for the frame thread being in the middle of a frame.
    g_app.runState.Set(RUN_RENDERING);
    g_app.OnTimer(TIMER_GAPI_RESUME);
    EXPECT_TRUE(g_app.runState.Test(RUN_GAPI_RESUME));
    EXPECT_TRUE(handset::test::GameApiCalls().empty());
    EXPECT_TRUE(TimerFiresWithin(TIMER_GAPI_RESUME, 200));
    g_app.runState.Clear(RUN_RENDERING);
    // Cleared so that the check below shows the handler setting it together with the resume.
    g_app.captureFlags.Clear(CF_GAPI);
    g_app.OnTimer(TIMER_GAPI_RESUME);
    EXPECT_EQ(handset::test::GameApiCalls(), (std::vector<std::string>{"GXResume"}));
    EXPECT_TRUE(g_app.captureFlags.Test(CF_GAPI));
    // The pending mark goes once the resume is done, and the timer ends with it.
    EXPECT_FALSE(g_app.runState.Test(RUN_GAPI_RESUME));
    EXPECT_FALSE(TimerFiresWithin(TIMER_GAPI_RESUME, 400));
    // One posted by the preview later repeats a harmless resume.
    PostMessageW(Main(), WM_TIMER, TIMER_GAPI_RESUME, 0);
    Pump();
    EXPECT_EQ(handset::test::GameApiCalls().size(), 2u);
}

// ---- 130, 131, 132 and the unused ids -----------------------------------------------------

struct LateRow {
    const char *name;
    UINT_PTR id;
    bool open;
    bool inFront;
    std::vector<std::string> calls;
};

class LateTable : public TimerTest, public testing::WithParamInterface<LateRow> {};

TEST_P(LateTable, PostedAsTheOtherPartsPostThem)
{
    const LateRow &row = GetParam();
    if (row.open) g_app.captureFlags.Set(CF_DEVICE_OPEN);
    if (!row.inFront) MakeOtherWindow();
    Pump();
    // Bringing up the other window may log calls of its own, which would mix with those of the
    // timer.
    CallLog::Get().ClearCalls();
    // Goes through the queue and the window procedure, with no timer set under this id.
    PostMessageW(Main(), WM_TIMER, row.id, 0);
    Pump();
    EXPECT_EQ(Calls(), row.calls);
}

// The remote start needs a closed camera and the window in front. The activation check is the
// other way round: it leaves an open camera in front alone and stops it in the other cases. The
// unused ids must pass without a logged call.
INSTANTIATE_TEST_SUITE_P(Rows, LateTable,
                         testing::Values(LateRow{"RemoteStartInFront", TIMER_REMOTE_START, false, true, {"StartCamera()"}},
                                         LateRow{"RemoteStartAlreadyOpen", TIMER_REMOTE_START, true, true, {}},
                                         LateRow{"RemoteStartBehind", TIMER_REMOTE_START, false, false, {}},
                                         LateRow{"CheckOpenInFront", TIMER_ACTIVATION_CHECK, true, true, {}},
                                         LateRow{"CheckClosed", TIMER_ACTIVATION_CHECK, false, true, {"StopCamera()"}},
                                         LateRow{"CheckBehind", TIMER_ACTIVATION_CHECK, true, false, {"StopCamera()"}},
                                         LateRow{"Unused122", 122, true, true, {}},
                                         LateRow{"Unused124", 124, true, true, {}},
                                         LateRow{"Unused128", 128, true, true, {}}),
                         [](const testing::TestParamInfo<LateRow> &info) { return std::string(info.param.name); });

TEST_F(TimerTest, TheVolumeComesBackAfterTheShutterSound)
{
    g_app.savedVolume = 0x44444444;
    SetTimer(Main(), TIMER_VOLUME_RESTORE, 480, nullptr);
    // Here the timer really runs out, so the handler is reached by way of the message loop.
    EXPECT_TRUE(handset::test::AdvanceClockAndSettle(480));
    Pump();
    auto changes = handset::test::VolumeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], 0x44444444u);
    // The restore happens once; a repeat would undo a volume the user has changed since.
    EXPECT_FALSE(TimerFiresWithin(TIMER_VOLUME_RESTORE, 1000));
}

TEST_F(TimerTest, KillingATimerThatIsNotSetIsHarmless)
{
    // None of these timers is set, so a handler that kills its own finds nothing to kill. It must
    // still return 0 and leave the window standing.
    for (UINT_PTR id : {TIMER_IDLE_CHECK, TIMER_OSD_FAILED, TIMER_MENU_REDRAW, TIMER_ACTIVATION_CHECK,
                        TIMER_VOLUME_RESTORE, TIMER_DEFERRED_SWITCH})
        EXPECT_EQ(Send(WM_TIMER, id, 0), 0);
    EXPECT_TRUE(IsWindow(Main()));
}

} // namespace
} // namespace camdeck_test
