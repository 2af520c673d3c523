// Keys by run state, capture type and request options; the frame stepping,
// the date-folder shortcut on the virtual clock, and the power key.
#include <functional>

#include "camera/app/tests/main_window_support.h"

namespace camdeck_test {
namespace {

// The fixture gives every test one starting point: three profiles with the first selected, the
// photo type, the preview state and a card in the slot. A test or table row then changes only what
// it is about. KeyCalls returns the logged calls that the tests compare.
class KeyTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // This has to come first: the base rebuilds g_app and starts the program, so profiles or
        // state set earlier would be lost.
        MainWindowTest::SetUp();
        SetProfiles({Profile(0, CAPTURE_PHOTO, u"Photo"), Profile(1, CAPTURE_VIDEO, u"Video"),
                     Profile(2, CAPTURE_FRAME_PHOTO, u"Framed")});
        g_app.SetSelection(SEL_PROFILE, 0);
        SetType(CAPTURE_PHOTO, CAPS_PHOTO);
        SetState(RUN_PREVIEW);
        ASSERT_TRUE(handset::test::SetCardInserted(true));
    }
    // The calls without the window's own repaint.
    static std::vector<std::string> KeyCalls()
    {
        // Finding the text at position 0 makes this a prefix test, so PaintWindow drops out
        // whatever rectangle it was given. A repaint can then not upset the exact lists below.
        std::vector<std::string> calls;
        for (const std::string &call : Calls())
            if (call.rfind("PaintWindow", 0) != 0) calls.push_back(call);
        return calls;
    }
};

// One key press with everything it may cause. The calls must match completely and in order, so an
// empty list means that no member was reached. A null prepare keeps the fixture's state, and a
// null check adds nothing.
struct KeyRow {
    const char *name;
    std::function<void()> prepare;
    UINT key;
    int result;
    std::vector<std::string> calls;
    size_t beeps;
    std::function<void()> check;
};

class KeyTable : public KeyTest, public testing::WithParamInterface<KeyRow> {};

TEST_P(KeyTable, ActsAsTheStateAndTheRequestAllow)
{
    const KeyRow &row = GetParam();
    if (row.prepare) row.prepare();
    EXPECT_EQ(g_app.OnKeyDown(row.key), row.result);
    EXPECT_EQ(KeyCalls(), row.calls);
    EXPECT_EQ(BeepCount(), row.beeps);
    if (row.check) row.check();
}

void State(DWORD state) { SetState(state); }
void Video() { SetType(CAPTURE_VIDEO, CAPS_VIDEO); }
// A request whose options allow these bits.
void Request(DWORD options)
{
    // The rows show which bit goes with which key: bit 0 with '1', bit 1 with '2' and bit 5 with
    // '4'. So 0x22 (bits 1 and 5) refuses '1', 0x21 (bits 0 and 5) refuses '2', and 0x3 (bits 0
    // and 1) refuses '4'.
    g_app.runState.Set(RUN_SERVICE);
    g_app.serviceRequest.options = options;
}

// What '1' has to cause: the stream stops before the profile changes, and the display items are
// updated afterwards. The first argument of SelectProfile(1,0) asks for the next profile, not for
// a position.
const std::vector<std::string> kNext = {"StopStream()",        "SelectProfile(1,0)",   "UpdateSizeOsd(0)",
                                        "UpdateSelfTimerOsd(0)", "UpdateAudioOsd(0)", "UpdateFlashOsd(0)",
                                        "UpdateZoomOsd(0,0)",  "UpdateAvailableOsd()", "UpdateFrameIndexOsd()"};

// Only the presence of a record of the right size counts; its contents are dropped. Rows that
// expect false also rely on the start-up not having stored one.
bool Saved()
{
    PREFERENCES stored{};
    return StoredPreferences(&stored);
}

// Two kinds of refusal are kept apart. A key that the request's options forbid beeps once, while a
// key that the run state shuts out is silent, except for the action key when idle or during a
// still. AdjustKey receives the key code itself: 37 is VK_LEFT and 38 is VK_UP.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTable,
    testing::Values(
        KeyRow{"ActionWhilePreviewingShoots", nullptr, VK_RETURN, 0, {"Shutter()"}, 0, nullptr},
        KeyRow{"ActionWhileRecordingStops", [] { State(RUN_RECORDING); }, VK_RETURN, 0,
               {"StopStream()", "RestartPreview(1,1)"}, 0, nullptr},
        KeyRow{"ActionWhileIdleBeeps", [] { State(RUN_IDLE); }, VK_RETURN, 0, {}, 1, nullptr},
        KeyRow{"ActionDuringAStillBeeps", [] { State(RUN_STILL); }, VK_RETURN, 0, {}, 1, nullptr},
        // The shutter is refused by the filter: no beep.
        KeyRow{"ActionDuringTheSelfTimer", [] { State(RUN_PREVIEW | RUN_SELFTIMER); }, VK_RETURN, 0, {}, 0, nullptr},
        KeyRow{"ActionInTheAdjustMode", [] { State(RUN_PREVIEW | RUN_ADJUST); }, VK_RETURN, 0, {}, 0, nullptr},
        KeyRow{"NoOtherKeyDuringAStill", [] { State(RUN_STILL); }, '1', 0, {}, 0, nullptr},
        KeyRow{"NoOtherKeyWhileRecording", [] { State(RUN_RECORDING); }, VK_UP, 0, {}, 0, nullptr},
        KeyRow{"NoOtherKeyDuringTheSelfTimer", [] { State(RUN_PREVIEW | RUN_SELFTIMER); }, VK_F8, 0, {}, 0, nullptr},
        KeyRow{"ArrowsAdjust", [] { State(RUN_PREVIEW | RUN_ADJUST); }, VK_LEFT, 0, {"AdjustKey(37)"}, 0, nullptr},
        KeyRow{"UpAdjusts", [] { State(RUN_PREVIEW | RUN_ADJUST); }, VK_UP, 0, {"AdjustKey(38)"}, 0, nullptr},
        KeyRow{"OnlyArrowsInTheAdjustMode", [] { State(RUN_PREVIEW | RUN_ADJUST); }, '4', 0, {}, 0, nullptr},
        KeyRow{"UpZoomsInAndRestarts", [] { CallLog::Get().Script("UpdateZoomOsd", {TRUE}); }, VK_UP, 0,
               {"UpdateZoomOsd(1,1)", "RestartPreview(1,1)"}, 0, nullptr},
        KeyRow{"DownAtTheEndOnlyFlushes",
               [] {
                   // A repeat of the same key and a shutter command are already waiting when the
                   // first press is handled. Neither may take effect later, or the zoom would run
                   // on after the key is let go.
                   PostMessageW(g_app.mainWindow, WM_KEYDOWN, VK_DOWN, 0);
                   PostMessageW(g_app.mainWindow, WM_COMMAND, IDM_SHUTTER, 0);
               },
               VK_DOWN, 0, {"UpdateZoomOsd(1,-1)"}, 0,
               [] {
                   // With both filter values 0 any message for the window would be found, so the
                   // queue must be quite empty. As the expected calls hold no Shutter(), the
                   // waiting command was dropped and not carried out.
                   MSG left;
                   EXPECT_FALSE(PeekMessageW(&left, g_app.mainWindow, 0, 0, PM_NOREMOVE));
               }},
        KeyRow{"ZoomNotWhileIdle", [] { State(RUN_IDLE); }, VK_UP, 0, {}, 0, nullptr},
        KeyRow{"OneIsTheNextProfile", nullptr, '1', 0, kNext, 0, nullptr},
        KeyRow{"OneInARequestThatAllowsIt", [] { Request(1u << 0); }, '1', 0, kNext, 0, nullptr},
        KeyRow{"OneInARequestThatDoesNot", [] { Request(0x22); }, '1', 0, {}, 1, nullptr},
        KeyRow{"TwoStepsTheSize", [] { g_app.prefs.zoomLevel = 16; }, '2', 0,
               {"UpdateSizeOsd(1)", "RestartPreview(1,1)"}, 0,
               [] {
                   // The row starts at zoom 16, so the 1 shows that a new size resets the zoom.
                   EXPECT_EQ(g_app.prefs.zoomLevel, 1);
                   EXPECT_TRUE(Saved());
               }},
        KeyRow{"TwoInARequestIsNotSaved", [] { Request(1u << 1); }, '2', 0, {"UpdateSizeOsd(1)", "RestartPreview(1,1)"},
               0, [] { EXPECT_FALSE(Saved()); }},
        KeyRow{"TwoInARequestThatDoesNotAllowIt", [] { Request(0x21); }, '2', 0, {}, 1, nullptr},
        KeyRow{"TwoWithoutSizes", [] { SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO); }, '2', 0, {}, 0, nullptr},
        KeyRow{"FourTogglesTheStorage", nullptr, '4', 0, {"UpdateAvailableOsd()"}, 0,
               [] {
                   // The selection starts at STORAGE_MAIN, as the row with the refused '4' shows,
                   // so one press leads to the card.
                   EXPECT_EQ(g_app.GetSelection(SEL_STORAGE), STORAGE_CARD);
                   EXPECT_TRUE(Saved());
               }},
        KeyRow{"FourInARequestKeepsItGoing",
               [] {
                   Request(1u << 5);
                   // The field is 1 only while the key is being handled and is 0 again afterwards.
                   // It has to be looked at from inside the call, because a check after OnKeyDown
                   // would see just the 0.
                   CallLog::Get().OnCall("UpdateAvailableOsd",
                                         [] { EXPECT_EQ(g_app.captureFlags.GetField(CF_OPTIONS), 1u); });
               },
               '4', 0, {"UpdateAvailableOsd()"}, 0,
               [] {
                   EXPECT_EQ(g_app.GetSelection(SEL_STORAGE), STORAGE_CARD);
                   EXPECT_EQ(g_app.captureFlags.GetField(CF_OPTIONS), 0u);
                   // A choice made inside a request stays out of the registry, while the same key
                   // outside a request is saved.
                   EXPECT_FALSE(Saved());
               }},
        KeyRow{"FourInARequestThatDoesNotAllowIt", [] { Request(0x3); }, '4', 0, {}, 1,
               [] { EXPECT_EQ(g_app.GetSelection(SEL_STORAGE), STORAGE_MAIN); }},
        KeyRow{"FiveTogglesTheFlash", nullptr, '5', 0, {"UpdateFlashOsd(1)"}, 0, nullptr},
        KeyRow{"SixWithTheSelfTimerCapability", [] { g_app.captureCaps |= 1u << 4; }, '6', 0,
               {"UpdateSelfTimerOsd(1)"}, 0, nullptr},
        KeyRow{"SixInVideoTogglesTheSound", Video, '6', 0, {"UpdateAudioOsd(1)", "UpdateAvailableOsd()"}, 0,
               [] { EXPECT_TRUE(Saved()); }},
        KeyRow{"SixInAPhotoDoesNothing", nullptr, '6', 0, {}, 0, nullptr},
        KeyRow{"StarIsTheGalleryOnTheFolder", nullptr, VK_F8, 0, {"StopCamera()", "ReviewCapture(0)"}, 0, nullptr},
        KeyRow{"PoundIsTheGalleryOnTheLastFile", nullptr, VK_F9, 0, {"StopCamera()", "ReviewCapture(1)"}, 0, nullptr},
        KeyRow{"ArrowsOutsideFramesDoNothing", nullptr, VK_RIGHT, 0, {}, 0, nullptr},
        KeyRow{"AKeyTheWindowDoesNotUse", nullptr, '7', 1, {}, 0, nullptr}),
    [](const testing::TestParamInfo<KeyRow> &info) { return std::string(info.param.name); });

TEST_F(KeyTest, TheGalleryOnTheLastFileStartsFromABlackScreen)
{
    // The white gives the test something to lose: on a screen that was black already, the last
    // check would pass without any drawing.
    PaintClientWhite();
    RECT onScreen{};
    GetWindowRect(Main(), &onScreen);
    // The screen is read anew at each call, so the same lambda serves before and after the key. It
    // takes the middle of the window in screen coordinates, and the pixels lie row by row, hence y
    // * width + x.
    auto pixel = [&] {
        handset::test::ScreenPicture screen = handset::test::ReadScreen();
        int x = (onScreen.left + onScreen.right) / 2, y = (onScreen.top + onScreen.bottom) / 2;
        return screen.pixels[static_cast<size_t>(y * screen.width + x)];
    };
    EXPECT_EQ(pixel(), 0xFFFF);
    g_app.OnKeyDown(VK_F9);
    EXPECT_EQ(pixel(), 0x0000);
}

// ---- Frames -------------------------------------------------------------------------

struct StepRow {
    const char *name;
    UINT key;
    int from;
    int to;
};

// Each row steps once through a list of three frames, so valid indexes run from 0 to 2.
class StepTable : public KeyTest, public testing::WithParamInterface<StepRow> {};

TEST_P(StepTable, WrapsAndSwitchesToTheFrameProfile)
{
    const StepRow &row = GetParam();
    SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO);
    for (const char16_t *name : {u"\\Frames\\a.gif", u"\\Frames\\b.gif", u"\\Frames\\c.gif"}) g_app.frameList.Add(name);
    g_app.frameIndex = row.from;
    // The scan must be over before the list is read.
    CallLog::Get().OnCall("StopFrameScanThread", [] { EXPECT_TRUE(CallLog::Get().Calls().size() == 1); });
    // The callback above wants exactly one logged call at that moment, which is
    // StopFrameScanThread itself. Any call made earlier by the key would fail it.
    g_app.OnKeyDown(row.key);
    EXPECT_EQ(g_app.frameIndex, row.to);
    // Index and file name have to move together; a new index with the old name would show the
    // wrong frame.
    EXPECT_EQ(g_app.frameFile, g_app.frameList[row.to]);
    std::vector<std::string> calls = KeyCalls();
    // This guards the next statement: begin() + 5 on a shorter vector would be undefined.
    ASSERT_GE(calls.size(), 5u);
    // The first stop comes before the frame data is freed, and the second belongs to the profile
    // switch, as in kNext. SelectProfile(0,2) names position 2, the framed profile from SetUp.
    // Later calls are left open.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
              (std::vector<std::string>{"StopFrameScanThread()", "StopStream()", "FreeFrameData()", "StopStream()",
                                        "SelectProfile(0,2)"}));
    EXPECT_TRUE(Saved());
}

// The last row starts outside the list: from 7, one step right gives 8, and 8 mod 3 is 2. A left
// step from 0 must give 2 and never a negative index.
INSTANTIATE_TEST_SUITE_P(Rows, StepTable,
                         testing::Values(StepRow{"RightFromTheLastWraps", VK_RIGHT, 2, 0},
                                         StepRow{"Right", VK_RIGHT, 0, 1},
                                         StepRow{"LeftFromTheFirstWraps", VK_LEFT, 0, 2},
                                         StepRow{"Left", VK_LEFT, 2, 1},
                                         StepRow{"AnIndexPastTheListStartsAgain", VK_RIGHT, 7, 2}),
                         [](const testing::TestParamInfo<StepRow> &info) { return std::string(info.param.name); });

// With an empty list there is nothing to step to, and a wrap would divide by or index into
// nothing. The scan is stopped all the same, since only then can the count be read, but stream and
// profile stay as they are.
TEST_F(KeyTest, NoFramesNoStep)
{
    SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO);
    g_app.OnKeyDown(VK_LEFT);
    EXPECT_EQ(KeyCalls(), (std::vector<std::string>{"StopFrameScanThread()"}));
}

// ---- The date-folder shortcut ---------------------------------------------------------

class ShortcutTest : public KeyTest {
protected:
    void SetUp() override
    {
        // The clock is made before the window and, in TearDown, outlives it, so the program runs
        // on virtual time from start to end.
        clock_ = std::make_unique<handset::test::VirtualClock>();
        KeyTest::SetUp();
    }
    void TearDown() override
    {
        KeyTest::TearDown();
        clock_.reset();
    }
    // A failing ASSERT_TRUE leaves only this helper, not the calling test, which goes on with the
    // failure recorded.
    static void Wait(DWORD ms) { ASSERT_TRUE(handset::test::AdvanceClockAndSettle(ms)); }
    static bool DateFolders() { return g_app.captureFlags3.Test(CF3_DATE_FOLDERS) != FALSE; }
    std::unique_ptr<handset::test::VirtualClock> clock_;
};

// The rows sit on both sides of the limit: 3000 ms is still too short and 3001 ms is enough,
// whichever key is released first.
struct ShortcutRow {
    const char *name;
    DWORD held;           // ms both keys are down
    bool eightFirst;      // which key goes up first
    bool toggles;
};

class ShortcutTable : public ShortcutTest, public testing::WithParamInterface<ShortcutRow> {};

TEST_P(ShortcutTable, BothKeysHeldForMoreThanThreeSeconds)
{
    const ShortcutRow &row = GetParam();
    g_app.OnKeyDown('0');
    // Only the first key is down here, and this time must not count. If it did, the 2999 row would
    // reach 3499 ms and toggle.
    Wait(500);
    // The time starts when the second key goes down; repeats change nothing.
    g_app.OnKeyDown('8');
    // The hold is split so that key repeats fall in its middle, and the second part is the
    // remainder, so odd values lose nothing: 3001 becomes 1500 and 1501. If a repeat restarted the
    // time, only 1501 ms would count and the row would fail.
    Wait(row.held / 2);
    g_app.OnKeyDown('0');
    g_app.OnKeyDown('8');
    Wait(row.held - row.held / 2);
    UINT first = row.eightFirst ? '8' : '0', second = row.eightFirst ? '0' : '8';
    g_app.OnKeyUp(first);
    EXPECT_EQ(DateFolders(), row.toggles);
    // Switching on gives one beep; switching off, tested further down, gives two.
    EXPECT_EQ(BeepCount(), row.toggles ? 1u : 0u);
    if (row.toggles) {
        EXPECT_NE(g_app.saveFolder, u"\\My Documents");
    }
    // The other key's release finds one mark gone.
    Wait(1000);
    // By now this key has been down for another second, so even the 2999 row is past the limit. It
    // must still not toggle, and in the rows that did toggle a second one would undo the first.
    g_app.OnKeyUp(second);
    EXPECT_EQ(DateFolders(), row.toggles);
    EXPECT_EQ(BeepCount(), row.toggles ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShortcutTable,
                         testing::Values(ShortcutRow{"At2999", 2999, false, false},
                                         ShortcutRow{"At3000", 3000, false, false},
                                         ShortcutRow{"At3001", 3001, false, true},
                                         ShortcutRow{"At3001EightFirst", 3001, true, true},
                                         ShortcutRow{"At2999EightFirst", 2999, true, false}),
                         [](const testing::TestParamInfo<ShortcutRow> &info) { return std::string(info.param.name); });

// The way back, with the keys pressed in the other order, '8' before '0'. 3500 ms is well over the
// limit, and the release of one key is enough.
TEST_F(ShortcutTest, SwitchingOffBeepsTwiceAndTakesTheFolderBack)
{
    g_app.captureFlags3.Set(CF3_DATE_FOLDERS);
    g_app.OnKeyDown('8');
    g_app.OnKeyDown('0');
    Wait(3500);
    g_app.OnKeyUp('0');
    EXPECT_FALSE(DateFolders());
    EXPECT_EQ(BeepCount(), 2u);
    EXPECT_EQ(g_app.saveFolder, u"\\My Documents");
}

TEST_F(ShortcutTest, OnlyWhilePreviewing)
{
    SetState(RUN_IDLE);
    g_app.OnKeyDown('0');
    g_app.OnKeyDown('8');
    Wait(4000);
    // The preview is back before the release, so only the state at the time of the presses can be
    // what refuses the shortcut.
    SetState(RUN_PREVIEW);
    g_app.OnKeyUp('0');
    g_app.OnKeyUp('8');
    EXPECT_FALSE(DateFolders());
    // Held while previewing but let go during a recording.
    g_app.OnKeyDown('0');
    g_app.OnKeyDown('8');
    Wait(4000);
    // Now the reverse: the presses and the hold are good, but the first release comes while
    // recording. The '0' let go later in the preview must not complete the pair.
    SetState(RUN_RECORDING);
    g_app.OnKeyUp('8');
    SetState(RUN_PREVIEW);
    g_app.OnKeyUp('0');
    EXPECT_FALSE(DateFolders());
}

// ---- The power key ----------------------------------------------------------------------

TEST_F(KeyTest, ThePowerKeyStopsTheDrawingUntilTheNextActivation)
{
    EXPECT_EQ(g_app.OnKeyUp(VK_F18), 0);
    EXPECT_TRUE(g_app.captureFlags3.Test(CF3_NO_FRAME_DRAW));
    // Losing the activation leaves the flag alone; only gaining it clears it.
    Send(WM_NCACTIVATE, FALSE);
    EXPECT_TRUE(g_app.captureFlags3.Test(CF3_NO_FRAME_DRAW));
    // The flag is checked inside StartCamera because the order matters: it has to be cleared
    // before the camera starts, not just by the end of the message.
    CallLog::Get().OnCall("StartCamera", [] { EXPECT_FALSE(g_app.captureFlags3.Test(CF3_NO_FRAME_DRAW)); });
    Send(WM_NCACTIVATE, TRUE);
    EXPECT_FALSE(g_app.captureFlags3.Test(CF3_NO_FRAME_DRAW));
    EXPECT_EQ(CallLog::Get().CallsOf({"StartCamera"}).size(), 1u);
}

} // namespace
} // namespace camdeck_test
