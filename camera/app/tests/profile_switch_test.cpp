// Profile commands: the search by type, the switch's steps in order, frame
// photo profiles, and the switch that waits for a frame being drawn (on the
// virtual clock).
#include "camera/app/tests/main_window_support.h"

namespace camdeck_test {
namespace {

// The indicator updates that follow a switch, in the order they must run. Zero arguments mean that
// an indicator is redrawn without stepping or toggling its setting.
const std::vector<std::string> kRefresh = {"UpdateSizeOsd(0)",   "UpdateSelfTimerOsd(0)", "UpdateAudioOsd(0)",
                                           "UpdateFlashOsd(0)",  "UpdateZoomOsd(0,0)",    "UpdateAvailableOsd()",
                                           "UpdateFrameIndexOsd()"};

// Builds the log expected of a switch: the stream stops before the profile changes, then the
// indicators follow. Switch(0, 2, {}) starts with "StopStream()" and "SelectProfile(0,2)". The
// tail is for what comes after the indicators, such as the restart of an open camera.
std::vector<std::string> Switch(int next, int position, const std::vector<std::string> &tail)
{
    std::vector<std::string> calls = {"StopStream()",
                                      "SelectProfile(" + std::to_string(next) + "," + std::to_string(position) + ")"};
    calls.insert(calls.end(), kRefresh.begin(), kRefresh.end());
    calls.insert(calls.end(), tail.begin(), tail.end());
    return calls;
}

// Five profiles with two of type video, the first of them for messaging, so that a search by type
// has a choice to make. The camera counts as closed until a test sets CF_DEVICE_OPEN.
class ProfileTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetProfiles({Profile(0, CAPTURE_PHOTO, u"Photo"), Profile(1, CAPTURE_VIDEO, u"Clip", PROFILE_MESSAGING_VIDEO),
                     Profile(2, CAPTURE_VIDEO, u"Video"), Profile(3, CAPTURE_FRAME_PHOTO, u"Framed"),
                     Profile(4, CAPTURE_FIXED_PHOTO, u"Fixed")});
        SetType(CAPTURE_PHOTO, CAPS_PHOTO);
        SetState(RUN_PREVIEW);
    }
    // The switch's calls without the window's own repaint.
    static std::vector<std::string> SwitchCalls()
    {
        std::vector<std::string> calls;
        // The scan thread's entry is dropped as well. It is logged from another thread, so its
        // place among the switch's calls is not fixed and would make an exact comparison fail by
        // chance.
        for (const std::string &call : Calls())
            if (call.rfind("PaintWindow", 0) != 0 && call.rfind("FrameListThreadProc", 0) != 0) calls.push_back(call);
        return calls;
    }
};

// The finished log can't show the state between two steps, so hooks look at it from inside the
// calls: drawing is already suspended at the first indicator, and the zoom is back from 11 to 1
// when its indicator is updated.
TEST_F(ProfileTest, TheStepsRunInOrderAndTheClosedCameraRedraws)
{
    g_app.prefs.zoomLevel = 11;
    // A folder that the switch can't compute, so the hook on the remaining count notices if the
    // path was not renewed in time.
    g_app.saveFolder = u"\\Elsewhere";
    CallLog::Get().OnCall("UpdateSizeOsd", [] { EXPECT_EQ(g_app.drawSuspended.load(), 1); });
    CallLog::Get().OnCall("UpdateZoomOsd", [] { EXPECT_EQ(g_app.prefs.zoomLevel, 1); });
    // The save folder is recomputed between the zoom and the remaining count.
    CallLog::Get().OnCall("UpdateAvailableOsd", [] { EXPECT_EQ(g_app.saveFolder, u"\\My Documents"); });
    EXPECT_EQ(g_app.OnCommand(IDM_PROFILE_FIRST + 2, 0, 0), 0);
    EXPECT_EQ(SwitchCalls(), Switch(0, 2, {}));
    // Drawn at once, with the display on again; the bar is made afresh.
    EXPECT_EQ(Calls().back().rfind("PaintWindow", 0), 0u);
    EXPECT_EQ(g_app.drawSuspended.load(), 0);
    EXPECT_NE(SHFindMenuBar(Main()), nullptr);
}

// An open camera changes the end of the switch: the preview is restarted and the bar's renewal is
// asked of that call by its first argument. As RestartPreview here just logs, the old bar is still
// there, and the drawing stays suspended.
TEST_F(ProfileTest, WithTheCameraOpenThePreviewRestarts)
{
    g_app.captureFlags.Set(CF_DEVICE_OPEN);
    HWND bar = SHFindMenuBar(Main());
    g_app.OnCommand(IDM_PROFILE_FIRST, 0, 0);
    EXPECT_EQ(SwitchCalls(), Switch(0, 0, {"RestartPreview(1,1)"}));
    EXPECT_EQ(SHFindMenuBar(Main()), bar);
    // The first frame of the restarted stream turns the drawing on again.
    EXPECT_EQ(g_app.drawSuspended.load(), 1);
}

// A command and the SelectProfile call it must lead to.
struct SearchRow {
    const char *name;
    UINT id;
    // The notification code of the command; IDM_NEXT_PROFILE acts on 1 and does nothing on 0.
    UINT code;
    // First argument of SelectProfile: 1 asks for the profile after the given position, 0 for that
    // position itself.
    int next;
    int position;   // -1: no switch
};

class SearchTable : public ProfileTest, public testing::WithParamInterface<SearchRow> {};

// Position 2, a video profile, is selected first. IDM_VIDEO must still give position 1, which
// shows that the search starts at the front of the list and not at the present profile.
TEST_P(SearchTable, FindsTheFirstProfileOfTheType)
{
    const SearchRow &row = GetParam();
    g_app.SetSelection(SEL_PROFILE, 2);
    EXPECT_EQ(g_app.OnCommand(row.id, row.code, 0), 0);
    // No switch means an empty log: the stream must not have been stopped before the search
    // failed.
    if (row.position < 0)
        EXPECT_TRUE(Calls().empty());
    else
        EXPECT_EQ(SwitchCalls(), Switch(row.next, row.position, {}));
}

// The five profiles take the positions 0 to 4, so IDM_PROFILE_FIRST + 4 is the last valid command
// and + 5 must be ignored. For the next profile the position passed is the present one, 2, with
// the first argument set to 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchTable,
    testing::Values(SearchRow{"Photo", IDM_PHOTO, 0, 0, 0},
                    // The first of the type, messaging or not.
                    SearchRow{"Video", IDM_VIDEO, 0, 0, 1},
                    SearchRow{"MessagingVideo", IDM_MESSAGING_VIDEO, 0, 0, 1},
                    SearchRow{"FramePhoto", IDM_FRAME_PHOTO, 0, 0, 3},
                    SearchRow{"FixedPhoto", IDM_FIXED_PHOTO, 0, 0, 4},
                    SearchRow{"Type2HasNoProfile", IDM_TYPE_2, 0, 0, -1},
                    SearchRow{"Type4HasNoProfile", IDM_TYPE_4, 0, 0, -1},
                    // Code 1 asks for the next profile after the present one.
                    SearchRow{"NextProfile", IDM_NEXT_PROFILE, 1, 1, 2},
                    SearchRow{"NextProfileWithoutCode1", IDM_NEXT_PROFILE, 0, 0, -1},
                    SearchRow{"ByPosition", IDM_PROFILE_FIRST + 4, 0, 0, 4},
                    SearchRow{"BeyondTheProfiles", IDM_PROFILE_FIRST + 5, 0, 0, -1}),
    [](const testing::TestParamInfo<SearchRow> &info) { return std::string(info.param.name); });

// A plain video profile must not stand in for a messaging one, though both have the same capture
// type.
TEST_F(ProfileTest, NoMessagingVideoMeansNoSwitch)
{
    SetProfiles({Profile(0, CAPTURE_PHOTO, u"Photo"), Profile(1, CAPTURE_VIDEO, u"Video")});
    g_app.OnCommand(IDM_MESSAGING_VIDEO, 0, 0);
    EXPECT_TRUE(Calls().empty());
}

// Commands, selection and search all count array positions; the key numbers in the records may
// have gaps.
TEST_F(ProfileTest, GapsInTheKeysKeepArrayPositions)
{
    // Only P2 and P5: the records' indexes are 1 and 4, their positions 0 and 1.
    SetProfiles({Profile(1, CAPTURE_PHOTO, u"Day"), Profile(4, CAPTURE_VIDEO, u"Clip")});
    SelectLikeTheCaptureModes();
    g_app.OnCommand(IDM_VIDEO, 0, 0);
    EXPECT_EQ(SwitchCalls(), Switch(0, 1, {}));
    EXPECT_EQ(g_app.GetSelection(SEL_PROFILE), 1u);
    CallLog::Get().ClearCalls();
    // 2062 + 4 (the key number) names no profile.
    g_app.OnCommand(IDM_PROFILE_FIRST + 4, 0, 0);
    EXPECT_TRUE(Calls().empty());
}

// ---- Frame photo profiles ----------------------------------------------------------

struct FrameRow {
    const char *name;
    DWORD flags;           // CF_FRAME_PROFILE or not
    // Nonzero once the folder has been scanned; no second scan starts then.
    LONG scanDone;
    bool scanRunning;
    bool loads;            // LoadSelectedFrame's answer
    bool scanStarts;
};

class FrameTable : public ProfileTest, public testing::WithParamInterface<FrameRow> {};

// A frame must be loaded before the indicators are refreshed, because it may change the photo size
// they show. The scan is a separate matter, and it starts even when the frame fails to load.
TEST_P(FrameTable, EnteringLoadsTheFrameAndScansTheFolderOnce)
{
    const FrameRow &row = GetParam();
    SelectLikeTheCaptureModes();
    g_app.captureFlags.Set(row.flags);
    g_app.frameScanDone = row.scanDone;
    HANDLE block = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE running = nullptr;
    if (row.scanRunning) {
        running = CreateThread(
            nullptr, 0, [](LPVOID event) -> DWORD { return WaitForSingleObject(event, INFINITE); }, block, 0, nullptr);
        g_app.frameScanThread = running;
    }
    CallLog::Get().Script("LoadSelectedFrame", {row.loads});
    // The hook runs before the answer is given, so the size class is 2 even when loading fails.
    // The failing row thus shows that the class is taken over on success only: the profile keeps 1
    // and the selection 0.
    CallLog::Get().OnCall("LoadSelectedFrame", [] { g_app.frameSizeClass = 2; });
    g_app.profiles[3].size = 1;
    g_app.SetSelection(SEL_PHOTO_SIZE, 0);

    g_app.OnCommand(IDM_FRAME_PHOTO, 0, 0);
    // Written out instead of using Switch, since the load falls between the selection and the
    // refresh.
    std::vector<std::string> expected = {"StopStream()", "SelectProfile(0,3)", "LoadSelectedFrame()"};
    expected.insert(expected.end(), kRefresh.begin(), kRefresh.end());
    EXPECT_EQ(SwitchCalls(), expected);
    EXPECT_EQ(g_app.profiles[3].size, row.loads ? 2 : 1);
    EXPECT_EQ(g_app.GetSelection(SEL_PHOTO_SIZE), row.loads ? 2u : 0u);
    if (row.scanStarts) {
        ASSERT_NE(g_app.frameScanThread, nullptr);
        // A new handle must have replaced whatever was there, or the wait below would be on the
        // blocked thread and never return.
        ASSERT_NE(g_app.frameScanThread, running);
        EXPECT_EQ(GetThreadPriority(g_app.frameScanThread), 3);
        // The thread logs its own call, so it must have ended before the log is searched for it.
        EXPECT_EQ(WaitForSingleObject(g_app.frameScanThread, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(CallLog::Get().CallsOf({"FrameListThreadProc"}), (std::vector<std::string>{"FrameListThreadProc(ptr)"}));
    } else {
        EXPECT_EQ(g_app.frameScanThread, running);
        EXPECT_TRUE(CallLog::Get().CallsOf({"FrameListThreadProc"}).empty());
    }
    SetEvent(block);
    if (running) {
        WaitForSingleObject(running, INFINITE);
        // When no scan was started, both variables hold the same handle, and it is closed just
        // once, by the lines below.
        if (running != g_app.frameScanThread) CloseHandle(running);
    }
    if (g_app.frameScanThread) CloseHandle(g_app.frameScanThread);
    // Leaves no closed handle in the program's state for the code that runs after the test.
    g_app.frameScanThread = nullptr;
    // Closed last, after the thread that waits on it has ended.
    CloseHandle(block);
}

// Each of the last three rows changes one condition, and each of them alone is enough to prevent
// the scan. The frame is loaded in all of these rows, even without the profile flag.
INSTANTIATE_TEST_SUITE_P(Rows, FrameTable,
                         testing::Values(FrameRow{"ScanStarts", CF_FRAME_PROFILE, 0, false, true, true},
                                         FrameRow{"AFrameThatDoesNotLoad", CF_FRAME_PROFILE, 0, false, false, true},
                                         FrameRow{"ScannedBefore", CF_FRAME_PROFILE, 1, false, true, false},
                                         FrameRow{"AScanRuns", CF_FRAME_PROFILE, 0, true, true, false},
                                         FrameRow{"NoFrameProfileFlag", 0, 0, false, true, false}),
                         [](const testing::TestParamInfo<FrameRow> &info) { return std::string(info.param.name); });

// With a frame already in memory the switch must not load it again: LoadSelectedFrame is missing
// from the expected calls.
TEST_F(ProfileTest, AFrameAlreadyLoadedIsKept)
{
    SelectLikeTheCaptureModes();
    g_app.captureFlags.Set(CF_FRAME_PROFILE);
    SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO);
    g_app.frameLoaded = TRUE;
    g_app.OnCommand(IDM_FRAME_PHOTO, 0, 0);
    EXPECT_EQ(SwitchCalls(), Switch(0, 3, {}));
}

// The frame is freed and the scan stopped after the new profile is selected but before the
// indicators are refreshed.
TEST_F(ProfileTest, LeavingAFrameProfileFreesItsFrame)
{
    SelectLikeTheCaptureModes();
    SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO);
    g_app.frameLoaded = TRUE;
    g_app.OnCommand(IDM_PHOTO, 0, 0);
    std::vector<std::string> expected = {"StopStream()", "SelectProfile(0,0)", "FreeFrameData()",
                                         "StopFrameScanThread()"};
    expected.insert(expected.end(), kRefresh.begin(), kRefresh.end());
    EXPECT_EQ(SwitchCalls(), expected);
}

// Both profiles are of the frame type, so the old frame must not be freed on the way.
TEST_F(ProfileTest, FromOneFrameProfileToAnotherTheFrameStays)
{
    SetProfiles({Profile(0, CAPTURE_FRAME_PHOTO, u"A"), Profile(1, CAPTURE_FRAME_PHOTO, u"B")});
    SelectLikeTheCaptureModes();
    SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO);
    g_app.frameLoaded = TRUE;
    g_app.OnCommand(IDM_PROFILE_FIRST + 1, 0, 0);
    EXPECT_EQ(SwitchCalls(), Switch(0, 1, {}));
}

// ---- The switch that waits for a frame -------------------------------------------

class DeferredTest : public ProfileTest {
protected:
    void SetUp() override
    {
        // The clock comes before the window and, in TearDown, goes after it, so the window's
        // timers are on virtual time for their whole life.
        clock_ = std::make_unique<handset::test::VirtualClock>();
        ProfileTest::SetUp();
        SetState(RUN_PREVIEW | RUN_RENDERING);
    }
    void TearDown() override
    {
        ProfileTest::TearDown();
        clock_.reset();
    }
    // Moves the clock, then handles the timer messages that came due. Without the pump a due
    // switch would still be sitting in the queue when the test looks.
    static void Advance(DWORD ms)
    {
        ASSERT_TRUE(handset::test::AdvanceClockAndSettle(ms));
        Pump();
    }
    static std::vector<std::string> Selections() { return CallLog::Get().CallsOf({"SelectProfile"}); }
    std::unique_ptr<handset::test::VirtualClock> clock_;
};

// Walks along the 25 ms timer: nothing at 24, a retry at 25 because drawing goes on, nothing at
// 49, the switch at 50. The type asked for isn't kept, so the call is SelectProfile(1,0), the one
// after position 0, and not the fixed photo at position 4.
TEST_F(DeferredTest, WaitsWhileAFrameIsDrawnThenTakesTheNextProfile)
{
    g_app.SetSelection(SEL_PROFILE, 0);
    // Asked for the fixed-size photo; the deferred switch goes to the next one.
    EXPECT_EQ(g_app.OnCommand(IDM_FIXED_PHOTO, 0, 0), 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(g_app.runState.Test(RUN_DEFERRED_SWITCH));
    Advance(24);
    EXPECT_TRUE(Selections().empty());
    // Due at 25 ms, still drawing: armed again.
    Advance(1);
    EXPECT_TRUE(Selections().empty());
    EXPECT_TRUE(g_app.runState.Test(RUN_DEFERRED_SWITCH));
    g_app.runState.Clear(RUN_RENDERING);
    Advance(24);
    EXPECT_TRUE(Selections().empty());
    Advance(1);
    EXPECT_EQ(Selections(), (std::vector<std::string>{"SelectProfile(1,0)"}));
    EXPECT_FALSE(g_app.runState.Test(RUN_DEFERRED_SWITCH));
    // Four more periods pass without another call, so the timer must have stopped with the switch.
    Advance(100);
    EXPECT_EQ(Selections().size(), 1u);
}

// The first message makes the switch and ends the waiting; the other two, and the timer armed by
// the command itself, must then find nothing to do.
TEST_F(DeferredTest, TimersPostedByThePreviewGiveOneSwitch)
{
    g_app.OnCommand(IDM_VIDEO, 0, 0);
    g_app.runState.Clear(RUN_RENDERING);
    // The preview posts 129 for every frame drawn while the switch waits.
    for (int i = 0; i < 3; ++i) PostMessageW(Main(), WM_TIMER, TIMER_DEFERRED_SWITCH, 0);
    Pump();
    Advance(50);
    EXPECT_EQ(Selections(), (std::vector<std::string>{"SelectProfile(1,0)"}));
}

TEST_F(DeferredTest, ATimerWithoutAWaitingSwitchDoesNothing)
{
    SetState(RUN_PREVIEW);
    PostMessageW(Main(), WM_TIMER, TIMER_DEFERRED_SWITCH, 0);
    Pump();
    EXPECT_TRUE(Calls().empty());
}

// The waiting flag is cleared even when the switch is refused. Otherwise the profile would change
// by itself later, when the preview is back and the user no longer expects it.
TEST_F(DeferredTest, ARefusedSwitchLeavesNothingWaiting)
{
    g_app.OnCommand(IDM_PHOTO, 0, 0);
    // A still capture began meanwhile: the filter refuses the switch.
    SetState(RUN_STILL | RUN_DEFERRED_SWITCH);
    Advance(25);
    EXPECT_TRUE(Selections().empty());
    EXPECT_FALSE(g_app.runState.Test(RUN_DEFERRED_SWITCH));
    SetState(RUN_PREVIEW);
    Advance(100);
    EXPECT_TRUE(Selections().empty());
}

// A frame is being drawn here too, yet both commands act at once with the position asked for: one
// names its profile by position, the other comes during a service request.
TEST_F(DeferredTest, ByPositionAndDuringARequestNothingWaits)
{
    g_app.OnCommand(IDM_PROFILE_FIRST + 1, 0, 0);
    EXPECT_EQ(Selections(), (std::vector<std::string>{"SelectProfile(0,1)"}));
    CallLog::Get().ClearCalls();
    g_app.runState.Set(RUN_SERVICE);
    g_app.OnCommand(IDM_FRAME_PHOTO, 0, 0);
    EXPECT_EQ(Selections(), (std::vector<std::string>{"SelectProfile(0,3)"}));
    EXPECT_FALSE(g_app.runState.Test(RUN_DEFERRED_SWITCH));
}

} // namespace
} // namespace camdeck_test
