// The command filter as a matrix of run states, each command's calls in
// order, and the outcomes of stopping a recording.
#include <functional>
#include <set>

#include "camera/app/recorder.h"
#include "camera/app/tests/main_window_support.h"

namespace camdeck_test {
namespace {

// ---- The filter ---------------------------------------------------------------

struct FilterRow {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    DWORD state;
    // An id left out is expected to be refused, so an empty set means that the state refuses the
    // whole list.
    std::set<UINT> passing;   // of the representative ids below
};

// The sub-choice range is probed at both ends, and 4242 plays the unknown id. An id added here
// also joins kEverything, so the rows that spell out their own set expect it to be refused until
// it is listed there.
const UINT kRepresentative[] = {IDM_DONE, IDM_CANCEL, IDM_NEXT_PROFILE, IDM_SHUTTER, IDM_STOP_RECORDING,
                                IDM_ADJUST_RESET, IDM_CANCEL_SELFTIMER, IDM_CHOICE_FIRST, IDM_SUBCHOICE_FIRST,
                                IDM_SUBCHOICE_LAST, IDM_PROFILE_FIRST, IDM_ZOOM_1X, 4242};
const std::set<UINT> kEverything(std::begin(kRepresentative), std::end(kRepresentative));

class FilterTable : public MainWindowTest, public testing::WithParamInterface<FilterRow> {};

TEST_P(FilterTable, LetsThroughWhatTheStateAllows)
{
    const FilterRow &row = GetParam();
    SetState(row.state);
    for (UINT id : kRepresentative) {
        SCOPED_TRACE(id);
        // CommandAllowed gives a BOOL, so it is compared with FALSE first; the count in a set is 0
        // or 1, which makes both sides a plain yes or no. In the SelfTimer row
        // IDM_CANCEL_SELFTIMER gives true on both sides and IDM_DONE false on both.
        EXPECT_EQ(g_app.CommandAllowed(id) != FALSE, row.passing.count(id) == 1);
    }
    // A refused command gives 0 and does nothing; an unknown one that passes gives 1.
    EXPECT_EQ(g_app.OnCommand(4242, 0, 0), row.passing.count(4242) ? 1 : 0);
    // Empties the log so that the check below sees the calls of the shutter command alone.
    CallLog::Get().ClearCalls();
    g_app.OnCommand(IDM_SHUTTER, 0, 0);
    // Fails in both directions: when a refused shutter still calls something and when an allowed
    // one calls nothing. The Recording row lacks IDM_SHUTTER, so its count is 0 and the log must
    // stay empty.
    EXPECT_EQ(Calls().empty(), row.passing.count(IDM_SHUTTER) == 0);
}

// RUN_SERVICE and RUN_RENDERING do not narrow the filter: a preview with either passes the whole
// list, and a recording inside a request passes the same single id as one outside. The self-timer
// and the adjust mode do narrow a preview, down to the ids that end or work that mode.
INSTANTIATE_TEST_SUITE_P(
    Rows, FilterTable,
    testing::Values(FilterRow{"Preview", RUN_PREVIEW, kEverything},
                    FilterRow{"SelfTimer", RUN_PREVIEW | RUN_SELFTIMER, {IDM_CANCEL_SELFTIMER}},
                    FilterRow{"Adjust", RUN_PREVIEW | RUN_ADJUST,
                              {IDM_DONE, IDM_CANCEL, IDM_ADJUST_RESET, IDM_SUBCHOICE_FIRST, IDM_SUBCHOICE_LAST}},
                    FilterRow{"PreviewInARequest", RUN_PREVIEW | RUN_SERVICE, kEverything},
                    FilterRow{"PreviewWhileAFrameIsDrawn", RUN_PREVIEW | RUN_RENDERING, kEverything},
                    FilterRow{"Idle", RUN_IDLE, kEverything},
                    FilterRow{"Still", RUN_STILL, {}},
                    FilterRow{"Recording", RUN_RECORDING, {IDM_STOP_RECORDING}},
                    FilterRow{"RecordingInARequest", RUN_RECORDING | RUN_SERVICE, {IDM_STOP_RECORDING}}),
    [](const testing::TestParamInfo<FilterRow> &info) { return std::string(info.param.name); });

// ---- Each command's calls ---------------------------------------------------------

struct CommandRow {
    const char *name;
    // May be null when the common starting state is enough.
    std::function<void()> prepare;
    UINT id;
    // The whole log in order, arguments included; an extra call fails the row just as a missing
    // one does.
    std::vector<std::string> calls;
    size_t beeps;
    // May be null when the calls and beeps say enough.
    std::function<void()> check;   // the state afterwards
};

class CommandTable : public MainWindowTest, public testing::WithParamInterface<CommandRow> {};

TEST_P(CommandTable, CallsTheMembersInOrder)
{
    const CommandRow &row = GetParam();
    // The starting point of each row. It has to come before prepare, which changes parts of it, as
    // the idle rows do with SetState. Zoom level 1 is what makes IDM_ZOOM_1X the unchanged case.
    SetType(CAPTURE_PHOTO, CAPS_PHOTO);
    SetState(RUN_PREVIEW);
    g_app.prefs.zoomLevel = 1;
    if (row.prepare) row.prepare();
    // The result is 0 for rows that only beep or do nothing as well, so it cannot tell them from a
    // command that worked; the calls, the beeps and check do that.
    EXPECT_EQ(g_app.OnCommand(row.id, 0, 0), 0);
    EXPECT_EQ(Calls(), row.calls);
    EXPECT_EQ(BeepCount(), row.beeps);
    if (row.check) row.check();
}

// Adds the request flag to the preview that is already running. SetState would be wrong here, as
// the preview has to go on for the zoom and choice rows to restart it.
void InRequest() { g_app.runState.Set(RUN_SERVICE); }

// A failed read is reported here with EXPECT, since ASSERT can only be used in a function
// returning void. The caller's comparison then goes on with the struct that started as zeros.
PREFERENCES Stored()
{
    PREFERENCES stored{};
    EXPECT_TRUE(StoredPreferences(&stored));
    return stored;
}

// Means something only while nothing earlier in the same test has stored preferences, for it asks
// whether any are there and not whether they changed.
bool NothingStored()
{
    PREFERENCES stored{};
    return !StoredPreferences(&stored);
}

// Shared by the choice and sub-choice rows: the stream is stopped before the properties are
// applied, and the preview restarts last.
const std::vector<std::string> kPictureCalls = {"StopStream()", "ApplyCameraProperties(4)", "RestartPreview(1,1)"};

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandTable,
    testing::Values(
        CommandRow{"ChoiceIsStoredAppliedAndSaved", nullptr, IDM_CHOICE_FIRST + 1, kPictureCalls, 0,
                   [] {
                       // The choice is a single bit picked by the distance from IDM_CHOICE_FIRST:
                       // 1 gives 2, 3 gives 8 and 4 gives 16, as the rows below show.
                       EXPECT_EQ(g_app.prefs.choice, 2);
                       EXPECT_EQ(Stored().choice, 2);
                   }},
        CommandRow{"ChoiceSixteen", nullptr, IDM_CHOICE_FIRST + 4, kPictureCalls, 0,
                   [] { EXPECT_EQ(g_app.prefs.choice, 16); }},
        CommandRow{"SubChoiceSetsChoice32", nullptr, IDM_SUBCHOICE_FIRST + 1, kPictureCalls, 0,
                   [] {
                       // A sub-choice sets two fields: choice goes to 32 whichever sub-choice was
                       // picked, and subChoice holds its own value, here 4.
                       EXPECT_EQ(g_app.prefs.choice, 32);
                       EXPECT_EQ(g_app.prefs.subChoice, 4);
                       EXPECT_EQ(Stored().subChoice, 4);
                   }},
        CommandRow{"SubChoiceInTheAdjustMode", [] { g_app.runState.Set(RUN_ADJUST); }, IDM_SUBCHOICE_LAST,
                   kPictureCalls, 0, [] { EXPECT_EQ(g_app.prefs.subChoice, 8); }},
        CommandRow{"ChoiceDuringARequestIsNotSaved", InRequest, IDM_CHOICE_FIRST + 3, kPictureCalls, 0,
                   [] {
                       // The request still gets the new choice for its own pictures; only the
                       // saving is left out, so the user's stored preferences do not change.
                       EXPECT_EQ(g_app.prefs.choice, 8);
                       EXPECT_TRUE(NothingStored());
                   }},
        CommandRow{"ZoomChangedRestartsAndSaves", nullptr, IDM_ZOOM_2X, {"UpdateZoomOsd(0,0)", "RestartPreview(1,1)"},
                   0,
                   [] {
                       // The level is not the zoom factor: the 1X command stands for level 1, but
                       // the 2X command for level 6.
                       EXPECT_EQ(g_app.prefs.zoomLevel, 6);
                       EXPECT_EQ(Stored().zoomLevel, 6);
                   }},
        CommandRow{"ZoomUnchanged", nullptr, IDM_ZOOM_1X, {"UpdateZoomOsd(0,0)"}, 0, [] { EXPECT_TRUE(NothingStored()); }},
        CommandRow{"ZoomFallsBackToWhatItWas",
                   [] {
                       // The size allows at most 6: the display takes the level back to 1.
                       CallLog::Get().OnCall("UpdateZoomOsd", [] { g_app.prefs.zoomLevel = 1; });
                   },
                   IDM_ZOOM_8X, {"UpdateZoomOsd(0,0)"}, 0, [] { EXPECT_EQ(g_app.prefs.zoomLevel, 1); }},
        CommandRow{"ZoomDuringARequestIsNotSaved", InRequest, IDM_ZOOM_3X,
                   {"UpdateZoomOsd(0,0)", "RestartPreview(1,1)"}, 0, [] { EXPECT_TRUE(NothingStored()); }},
        CommandRow{"ZoomWhileIdleDoesNothing", [] { SetState(RUN_IDLE); }, IDM_ZOOM_4X, {}, 0,
                   [] { EXPECT_EQ(g_app.prefs.zoomLevel, 1); }},
        CommandRow{"AdjustEntered",
                   [] {
                       // The hook runs inside the call, so it proves an order the log cannot show:
                       // the mode flag is already set when the properties are backed up.
                       CallLog::Get().OnCall("BackupProperties",
                                             [] { EXPECT_TRUE(g_app.runState.Test(RUN_ADJUST)); });
                   },
                   IDM_ADJUST, {"BackupProperties()", "RestartPreview(1,1)", "ShowAdjustOsd(4)"}, 0,
                   [] { EXPECT_TRUE(g_app.runState.Test(RUN_ADJUST)); }},
        CommandRow{"AdjustWhileIdleBeeps", [] { SetState(RUN_IDLE); }, IDM_ADJUST, {}, 1,
                   [] { EXPECT_FALSE(g_app.runState.Test(RUN_ADJUST)); }},
        CommandRow{"DoneLeavesTheAdjustModeKeeping", [] { g_app.runState.Set(RUN_ADJUST); }, IDM_DONE,
                   {"LeaveAdjustMode(0)"}, 0, nullptr},
        CommandRow{"CancelLeavesItRestoring", [] { g_app.runState.Set(RUN_ADJUST); }, IDM_CANCEL,
                   {"LeaveAdjustMode(1)"}, 0, nullptr},
        CommandRow{"CancelInAdjustDuringARequestLeavesOnlyTheMode",
                   [] {
                       // With both flags set the adjust mode goes first. Cancel ends that mode
                       // only, so there is no EndServiceSession call and the request is not marked
                       // as cancelled.
                       InRequest();
                       g_app.runState.Set(RUN_ADJUST);
                   },
                   IDM_CANCEL, {"LeaveAdjustMode(1)"}, 0, [] { EXPECT_FALSE(g_app.serviceCancelled); }},
        CommandRow{"DoneDuringARequestCancelsIt", InRequest, IDM_DONE, {"EndServiceSession(1)"}, 0,
                   [] { EXPECT_TRUE(g_app.serviceCancelled); }},
        CommandRow{"CancelOutsideBothRebuildsTheBar", nullptr, IDM_CANCEL, {}, 0,
                   [] { EXPECT_NE(SHFindMenuBar(g_app.mainWindow), nullptr); }},
        CommandRow{"ResetInTheAdjustMode", [] { g_app.runState.Set(RUN_ADJUST); }, IDM_ADJUST_RESET,
                   {"ResetAdjustProperties()"}, 0, nullptr},
        CommandRow{"ResetOutsideItBeeps", nullptr, IDM_ADJUST_RESET, {}, 1, nullptr},
        CommandRow{"CancelTheSelfTimer",
                   [] {
                       // Builds a running countdown by hand: the flag, the time left and a real
                       // window timer. The check then has something to find gone in all three
                       // places.
                       g_app.runState.Set(RUN_SELFTIMER);
                       g_app.selfTimerRemaining = 2500;
                       SetTimer(g_app.mainWindow, TIMER_SELFTIMER, TIMER_SELFTIMER_MS, nullptr);
                   },
                   IDM_CANCEL_SELFTIMER, {"UpdateSelfTimerOsd(0)", "RedrawIndicatorBands()"}, 0,
                   [] {
                       EXPECT_FALSE(g_app.runState.Test(RUN_SELFTIMER));
                       EXPECT_EQ(g_app.selfTimerRemaining, 0);
                       auto sounds = handset::test::PlayedSounds();
                       // Must be an ASSERT, because the next line reads element 0 and an empty
                       // list would make that an invalid access.
                       ASSERT_EQ(sounds.size(), 1u);
                       EXPECT_EQ(sounds[0].resource, 0);
                       // Waits for real time to pass. If TIMER_SELFTIMER_MS were raised above 200,
                       // the wait would end before a timer still running could fire.
                       EXPECT_FALSE(TimerFiresWithin(TIMER_SELFTIMER, 200));
                       EXPECT_NE(SHFindMenuBar(g_app.mainWindow), nullptr);
                   }},
        CommandRow{"CancelWithoutASelfTimer", nullptr, IDM_CANCEL_SELFTIMER, {}, 0, nullptr},
        CommandRow{"FlashOn", [] { g_app.captureFlags.Set(CF_FLASH); }, IDM_FLASH_ON, {"UpdateFlashOsd(0)"}, 0,
                   [] { EXPECT_EQ(g_app.GetSelection(SEL_FLASH_MODE), 1u); }},
        CommandRow{"FlashOff",
                   [] {
                       // The flash flag has to be set, as the flash command does nothing without
                       // it. The mode starts at 1 so that the change to 0 can be seen.
                       g_app.captureFlags.Set(CF_FLASH);
                       g_app.SetSelection(SEL_FLASH_MODE, 1);
                   },
                   IDM_FLASH_OFF, {"UpdateFlashOsd(0)"}, 0, [] { EXPECT_EQ(g_app.GetSelection(SEL_FLASH_MODE), 0u); }},
        CommandRow{"FlashOnWithoutAFlash", nullptr, IDM_FLASH_ON, {}, 0,
                   [] { EXPECT_EQ(g_app.GetSelection(SEL_FLASH_MODE), 0u); }},
        CommandRow{"FrameChooser", nullptr, IDM_CHOOSE_FRAME, {"ShowFrameChooser()"}, 0, nullptr},
        CommandRow{"FrameChooserDuringARequestMarksTheOptionsOpen",
                   [] {
                       // The options mark is looked at while the chooser is open, from inside its
                       // call, and again afterwards, when it must be back to 0.
                       InRequest();
                       CallLog::Get().OnCall("ShowFrameChooser", [] {
                           EXPECT_EQ(g_app.captureFlags.GetField(CF_OPTIONS), 1u);
                       });
                   },
                   IDM_CHOOSE_FRAME, {"ShowFrameChooser()"}, 0,
                   [] { EXPECT_EQ(g_app.captureFlags.GetField(CF_OPTIONS), 0u); }},
        CommandRow{"ProfileSettings", nullptr, IDM_PROFILE_SETTINGS, {"ShowOptions(4)"}, 0, nullptr},
        CommandRow{"Settings", nullptr, IDM_SETTINGS, {"ShowOptions(-1)"}, 0, nullptr},
        CommandRow{"Shutter", nullptr, IDM_SHUTTER, {"Shutter()"}, 0, nullptr},
        CommandRow{"StopWhileNotRecording", [] { SetState(RUN_IDLE); }, IDM_STOP_RECORDING, {}, 0, nullptr},
        CommandRow{"GalleryLastIsF9", nullptr, IDM_GALLERY_LAST, {"StopCamera()", "ReviewCapture(1)"}, 0, nullptr},
        CommandRow{"GalleryFolderIsF8", nullptr, IDM_GALLERY_FOLDER, {"StopCamera()", "ReviewCapture(0)"}, 0,
                   nullptr},
        CommandRow{"PhotoCounterRestarts", [] { g_app.prefs.photoCounter = 77; }, IDM_RESET_PHOTO_COUNTER, {}, 0,
                   [] { EXPECT_EQ(g_app.prefs.photoCounter, 1u); }},
        CommandRow{"ClipCounterRestarts", [] { g_app.prefs.clipCounter = 9; }, IDM_RESET_CLIP_COUNTER, {}, 0,
                   [] { EXPECT_EQ(g_app.prefs.clipCounter, 1u); }},
        CommandRow{"TypesWithoutProfilesDoNothing", [] { g_app.runState.Set(RUN_RENDERING); }, IDM_TYPE_2, {}, 0,
                   [] { EXPECT_FALSE(g_app.runState.Test(RUN_DEFERRED_SWITCH)); }}),
    [](const testing::TestParamInfo<CommandRow> &info) { return std::string(info.param.name); });

// ---- Stopping a recording -------------------------------------------------------

struct StopRow {
    const char *name;
    bool service;
    // Matters for a request only: an answer needs a window to go to, and without one the session
    // ends with 1 instead of 0.
    bool clientThere;
    // The failure known before the stop. With it set, the frame count is not asked for at all.
    bool recordFailed;
    // What the scripted GetFrameCount returns; 0 makes the clip a failed one even when
    // recordFailed is false.
    long long frames;
    bool review;
    bool cardChosenButGone;
    // Puts text in recordErrorText. The preview then does not restart within the command, so the
    // log ends at StopStream.
    bool messageWaiting;
    std::vector<std::string> calls;
};

class StopTable : public MainWindowTest, public testing::WithParamInterface<StopRow> {};

TEST_P(StopTable, TheOutcomeFollowsTheClip)
{
    const StopRow &row = GetParam();
    // The client comes and the camera goes back to front before the clip.
    HWND client = row.clientThere ? MakeOtherWindow(u"Client") : reinterpret_cast<HWND>(0x1230);
    SetForegroundWindow(Main());
    // Lets the messages of the window switch be handled now, before the recording state is set and
    // the log is cleared.
    Pump();
    ASSERT_TRUE(handset::test::SetCardInserted(!row.cardChosenButGone));
    SetType(CAPTURE_VIDEO, CAPS_VIDEO);
    SetState(RUN_RECORDING | (row.service ? RUN_SERVICE : 0));
    CallLog::Get().ClearCalls();
    // Lives on the stack while g_app holds its address, so the pointer has to be cleared before
    // the test returns.
    CRecorder recorder;
    g_app.recorder = &recorder;
    CallLog::Get().Script("GetFrameCount", {row.frames});
    g_app.recordFailed = row.recordFailed;
    if (row.messageWaiting) g_app.recordErrorText = u"The card is full.";
    // The request keeps the window as 32 bits. That loses nothing, since window handles have only
    // 32 significant bits on 64-bit Windows too.
    g_app.serviceRequest.clientWindow = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(client));
    g_app.serviceRequest.kind = 1;
    g_app.SetSelection(SEL_REVIEW, row.review ? 1 : 0);
    if (row.cardChosenButGone) g_app.SetSelection(SEL_STORAGE, STORAGE_CARD);
    // Drawing has to be suspended already when the stream is stopped; afterwards it would be too
    // late to see this, so the hook checks it during the call.
    CallLog::Get().OnCall("StopStream", [] { EXPECT_EQ(g_app.drawSuspended.load(), 1); });

    EXPECT_EQ(g_app.OnCommand(IDM_STOP_RECORDING, 0, 0), 0);
    EXPECT_EQ(Calls(), row.calls);
    EXPECT_EQ(g_app.stopCause, 2);
    // Holds for all rows: the pulled card must take the selection back to main storage, and the
    // others never leave it.
    EXPECT_EQ(g_app.GetSelection(SEL_STORAGE), STORAGE_MAIN);
    // The checks above are EXPECTs, which go on after a failure, so this line is reached. An
    // ASSERT among them could leave g_app pointing at a dead recorder.
    g_app.recorder = nullptr;
}

const char kCount[] = "GetFrameCount()";

// A request ends with 0 only if the client is there, no failure was noted and frames came;
// otherwise it ends with 1. Without a request, review needs both the setting and a good clip: with
// 30 frames it opens, with 0 the preview comes back.
INSTANTIATE_TEST_SUITE_P(
    Rows, StopTable,
    testing::Values(
        StopRow{"ARequestIsAnswered", true, true, false, 30, false, false, false,
                {kCount, "StopStream()", "EndServiceSession(0)"}},
        StopRow{"ARequestWhoseClientWentFails", true, false, false, 30, false, false, false,
                {kCount, "StopStream()", "EndServiceSession(1)"}},
        StopRow{"ARequestWithAFailedClipFails", true, true, true, 30, false, false, false,
                {"StopStream()", "EndServiceSession(1)"}},
        StopRow{"ARequestWithNoFramesFails", true, true, false, 0, false, false, false,
                {kCount, "StopStream()", "EndServiceSession(1)"}},
        StopRow{"TheClipIsReviewed", false, false, false, 30, true, false, false,
                {kCount, "StopStream()", "StopCamera()", "ReviewCapture(2)"}},
        StopRow{"AFailedClipIsNotReviewed", false, false, false, 0, true, false, false,
                {kCount, "StopStream()", "RestartPreview(1,1)"}},
        StopRow{"BackToThePreview", false, false, false, 30, false, false, false,
                {kCount, "StopStream()", "RestartPreview(1,1)"}},
        StopRow{"AMessageWaitsBeforeThePreview", false, false, false, 30, false, false, true,
                {kCount, "StopStream()"}},
        StopRow{"ThePulledCardTakesTheStorageBack", false, false, false, 30, false, true, false,
                {kCount, "StopStream()", "UpdateAvailableOsd()", "RestartPreview(1,1)"}}),
    [](const testing::TestParamInfo<StopRow> &info) { return std::string(info.param.name); });

// With no recorder there is nothing to ask for a count, so the log starts at StopStream. Review is
// switched on to show that the clip is taken as failed, since a good one would have been reviewed.
TEST_F(MainWindowTest, StoppingWithoutARecorderCountsAsFailed)
{
    SetType(CAPTURE_VIDEO, CAPS_VIDEO);
    SetState(RUN_RECORDING);
    g_app.SetSelection(SEL_REVIEW, 1);
    g_app.OnCommand(IDM_STOP_RECORDING, 0, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"StopStream()", "RestartPreview(1,1)"}));
}

} // namespace
} // namespace camdeck_test
