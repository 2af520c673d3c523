// Activation, the hand-over from a second start, the program's own dialogs
// and the task manager.
#include <cstring>
#include <functional>
#include <map>

#include "camera/app/tests/main_window_support.h"
#include "handset/test/dialogs.h"
#include "handset/test/programs.h"
#include "viewer/media_viewer.h"

namespace camdeck_test {
namespace {

CMediaViewer g_viewer;

// ---- Activation ----------------------------------------------------------------------

struct ActivationRow {
    const char *name;
    // Runs after the common state is set, so a row can add to it or override it. A nullptr gives
    // an empty function, which the test skips.
    std::function<void()> prepare;
    BOOL active;
    // The whole call log in order; an extra call fails the row as much as a missing one.
    std::vector<std::string> calls;
    // Whether a WM_CLOSE must be waiting in the main window's queue afterwards.
    bool closes;
};

class ActivationTable : public MainWindowTest, public testing::WithParamInterface<ActivationRow> {};

TEST_P(ActivationTable, StartsOrStopsTheCamera)
{
    const ActivationRow &row = GetParam();
    SetType(CAPTURE_PHOTO, CAPS_PHOTO);
    SetState(RUN_PREVIEW);
    if (row.prepare) row.prepare();
    g_app.OnActivate(row.active);
    EXPECT_EQ(Calls(), row.calls);
    MSG close;
    // The close is expected as a posted message, so the queue is peeked and nothing is dispatched.
    // PM_NOREMOVE leaves the message where it is.
    EXPECT_EQ(PeekMessageW(&close, Main(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE, row.closes);
    // Holds for the row that sets the flag beforehand too: OnActivate has to take it back when it
    // asks for the close.
    EXPECT_FALSE(g_app.captureFlags.Test(CF_FATAL_SHOWN));
}

// Puts the program into a service request. optionsOpen goes into the CF_OPTIONS field: with 0
// going behind ends the request, with 1 the request outlives it.
void InRequest(DWORD optionsOpen)
{
    g_app.runState.Set(RUN_SERVICE);
    g_app.captureFlags.SetField(CF_OPTIONS, optionsOpen);
}

// The question box rows expect no call in either direction: while CF2_QUESTION is set, activation
// neither starts nor stops the camera. Where a request or the adjust mode has to be left, that
// call comes before StopCamera.
INSTANTIATE_TEST_SUITE_P(
    Rows, ActivationTable,
    testing::Values(
        ActivationRow{"ActiveStartsTheCamera", nullptr, TRUE, {"StartCamera()"}, false},
        ActivationRow{"ActiveClosesTheViewerFirst", [] { g_app.viewer = &g_viewer; }, TRUE,
                      {"Viewer.Close()", "StartCamera()"}, false},
        ActivationRow{"ActiveAfterAFatalMessageCloses", [] { g_app.captureFlags.Set(CF_FATAL_SHOWN); }, TRUE, {},
                      true},
        ActivationRow{"QuestionBoxActive", [] { g_app.captureFlags2.Set(CF2_QUESTION); }, TRUE, {}, false},
        ActivationRow{"QuestionBoxInactive", [] { g_app.captureFlags2.Set(CF2_QUESTION); }, FALSE, {}, false},
        ActivationRow{"InactiveStopsTheCamera", nullptr, FALSE, {"StopCamera()"}, false},
        ActivationRow{"InactiveEndsARequest", [] { InRequest(0); }, FALSE, {"EndServiceSession(1)", "StopCamera()"},
                      false},
        ActivationRow{"InactiveWithAnOptionsPageKeepsTheRequest", [] { InRequest(1); }, FALSE, {"StopCamera()"},
                      false},
        ActivationRow{"InactiveLeavesTheAdjustModeRestoring", [] { g_app.runState.Set(RUN_ADJUST); }, FALSE,
                      {"LeaveAdjustMode(1)", "StopCamera()"}, false}),
    [](const testing::TestParamInfo<ActivationRow> &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, AQuestionBoxOnlyDarkensThePreview)
{
    PaintClientWhite();
    // The right and bottom edges lie outside a rectangle, so (39, 29) is the last pixel within it
    // and (40, 30) the first beyond its corner. The four checks below sit on both sides of that
    // border.
    g_app.previewRect = CRect(8, 10, 40, 30);
    g_app.captureFlags2.Set(CF2_QUESTION);
    g_app.OnActivate(TRUE);
    RECT window{};
    GetWindowRect(Main(), &window);
    handset::test::ScreenPicture screen = handset::test::ReadScreen();
    // Reads a pixel from the picture of the whole screen, stored row by row. With the window's top
    // at 20 on a screen 240 wide, at(8, 10) reads element (20 + 10) * 240 + 8 = 7208.
    auto at = [&](int x, int y) { return screen.pixels[static_cast<size_t>((window.top + y) * screen.width + x)]; };
    EXPECT_EQ(at(8, 10), 0);
    EXPECT_EQ(at(39, 29), 0);
    EXPECT_EQ(at(40, 30), 0xFFFF);
    EXPECT_EQ(at(7, 10), 0xFFFF);
}

TEST_F(MainWindowTest, GoingBehindDropsTheQueuedInput)
{
    // The messages are posted and not pumped, so they are still queued when OnActivate runs.
    for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_COMMAND, WM_HOTKEY})
        PostMessageW(Main(), message, 1, 0);
    g_app.OnActivate(FALSE);
    MSG left;
    // The filter 0, 0 lets every kind of message through, so the queue must be empty altogether,
    // not just free of the five posted above.
    EXPECT_FALSE(PeekMessageW(&left, Main(), 0, 0, PM_NOREMOVE));
}

// The window now in front repaints over the preview drawn into display
// memory: it, its first child with that child's siblings, and two levels
// further down the first children with their siblings.
class InFrontTest : public MainWindowTest {
protected:
    // Maps each window that painted to whether its background was to be erased; a window not in
    // the map did not paint. It is static because the window procedure has no test object to
    // reach, and so it outlives a test and is cleared in GoBehind.
    static std::map<HWND, BOOL> &Erased()
    {
        static std::map<HWND, BOOL> erased;
        return erased;
    }
    static LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            // fErase stays TRUE when the invalidation asked for an erase and nobody did it. The
            // classes made here have no background brush, so DefWindowProcW leaves the erase
            // undone and the request can be read here.
            Erased()[window] = paint.fErase;
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND Make(const char16_t *className, HWND parent)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Recording;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        // For a class name used before, this registration fails and the first one stays in force,
        // which is enough as the procedure is the same. The window creation below is what gets
        // checked.
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, className, u"", WS_VISIBLE | (parent ? WS_CHILD : 0), 0, 0, parent ? 20 : 100,
                                      parent ? 20 : 100, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window, nullptr);
        // Kept so that GoBehind can validate and update every window of the tree, also those
        // OnActivate is expected to leave alone.
        all_.push_back(window);
        return window;
    }
    // front -> two children, each with two children, each with two children.
    HWND MakeTree(const char16_t *frontClass)
    {
        // The tree has 1 + 2 + 4 + 8 = 15 windows, more than the repaint reaches, so the tests
        // also notice a window invalidated by mistake.
        HWND front = Make(frontClass, nullptr);
        for (int i = 0; i < 2; ++i) {
            HWND one = Make(u"Part", front);
            for (int j = 0; j < 2; ++j) {
                HWND two = Make(u"Part", one);
                for (int k = 0; k < 2; ++k) Make(u"Part", two);
            }
        }
        return front;
    }
    // Collects a window and the siblings after it. Given the result of GW_CHILD, which is the
    // first sibling, it returns the complete row.
    static std::vector<HWND> Row(HWND first)
    {
        std::vector<HWND> row;
        for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) row.push_back(w);
        return row;
    }
    // Invalidates the tree, paints nothing yet, and records what repaints.
    void GoBehind(HWND front)
    {
        // OnActivate acts on whichever window is in front, so the tree has to be there first. A
        // failed assertion leaves GoBehind only; the test itself goes on.
        ASSERT_TRUE(SetForegroundWindow(front));
        Pump();
        // Drops the update regions left from creating and showing the windows. Without this they
        // would paint below even if OnActivate had not touched them.
        for (HWND w : all_) ValidateRect(w, nullptr);
        Erased().clear();
        g_app.OnActivate(FALSE);
        // UpdateWindow sends WM_PAINT straight to the procedure, and only when the window has an
        // update region. What lands in the map is therefore exactly what OnActivate invalidated.
        for (HWND w : all_) UpdateWindow(w);
    }
    std::vector<HWND> all_;
};

TEST_F(InFrontTest, OverADialogEverythingReachedIsErased)
{
    HWND front = MakeTree(u"Dialog");
    GoBehind(front);
    std::vector<HWND> expected = {front};
    // Each level starts at the first child of the level above, so the walk follows one branch down
    // and takes in the siblings at each step.
    HWND first = GetWindow(front, GW_CHILD);
    HWND second = GetWindow(first, GW_CHILD);
    HWND third = GetWindow(second, GW_CHILD);
    for (HWND level : {first, second, third})
        for (HWND w : Row(level)) expected.push_back(w);
    // The front window and three rows of two make 7 of the 15. Equal sizes together with each
    // expected window being found mean that no other window painted.
    EXPECT_EQ(Erased().size(), expected.size());
    for (HWND w : expected) {
        ASSERT_TRUE(Erased().count(w));
        EXPECT_TRUE(Erased()[w]);
    }
}

TEST_F(InFrontTest, OverAnotherWindowOnlyTheSecondLevelSiblingsAreErased)
{
    HWND front = MakeTree(u"Elsewhere");
    GoBehind(front);
    HWND first = GetWindow(front, GW_CHILD);
    HWND second = GetWindow(first, GW_CHILD);
    HWND third = GetWindow(second, GW_CHILD);
    std::map<HWND, BOOL> expected = {{front, FALSE}};
    for (HWND w : Row(first)) expected[w] = FALSE;
    // Of the seven windows repainted, the sibling of the first window in this row is the one to be
    // erased; the first window itself is repainted without it.
    for (HWND w : Row(second)) expected[w] = w != second;
    for (HWND w : Row(third)) expected[w] = FALSE;
    // Comparing the maps checks which windows painted and their erase flags at once.
    EXPECT_EQ(Erased(), expected);
}

// ---- The hand-over ------------------------------------------------------------------

class HandoverTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The position in this list is the second number in the expected "SelectProfile(0,n)". Two
        // profiles are of type CAPTURE_VIDEO and differ by PROFILE_MESSAGING_VIDEO, so the video
        // and messaging codes must look at more than the type.
        SetProfiles({Profile(0, CAPTURE_PHOTO, u"Photo"), Profile(1, CAPTURE_VIDEO, u"Video"),
                     Profile(2, CAPTURE_VIDEO, u"Clip", PROFILE_MESSAGING_VIDEO),
                     Profile(3, CAPTURE_FRAME_PHOTO, u"Framed"), Profile(4, CAPTURE_FIXED_PHOTO, u"Fixed")});
        SetType(CAPTURE_PHOTO, CAPS_PHOTO);
        SetState(RUN_PREVIEW);
    }
    void HandOver(LONG code)
    {
        // The message carries no data: the code has to be in commandCode before the message is
        // handled. As it is posted, nothing happens until a message loop runs, be it Pump or that
        // of a dialog.
        g_app.commandCode = code;
        PostMessageW(Main(), WM_HANDOVER, 0, 0);
    }
    // Leaves out the other logged calls, such as the camera starting when the window comes
    // forward.
    static std::vector<std::string> Selections() { return CallLog::Get().CallsOf({"SelectProfile"}); }
};

struct HandoverRow {
    const char *name;
    LONG code;
    const char *selection;   // nullptr: none
};

class HandoverCodes : public HandoverTest, public testing::WithParamInterface<HandoverRow> {};

TEST_P(HandoverCodes, SwitchesAndComesForward)
{
    const HandoverRow &row = GetParam();
    // Another window in front makes the final foreground check mean something.
    MakeOtherWindow();
    Pump();
    HandOver(row.code);
    Pump();
    if (row.selection) {
        EXPECT_EQ(Selections(), (std::vector<std::string>{row.selection}));
    } else {
        EXPECT_TRUE(Selections().empty());
    }
    // The code is used up even where it selects no profile, as with 2 and 4.
    EXPECT_EQ(g_app.commandCode, COMMAND_NONE);
    EXPECT_EQ(GetForegroundWindow(), Main());
}

// Codes and profile positions are separate numberings: code 5 selects the fixed photo profile at
// position 4, and code 6 the messaging profile at position 2.
INSTANTIATE_TEST_SUITE_P(Rows, HandoverCodes,
                         testing::Values(HandoverRow{"Photo", 0, "SelectProfile(0,0)"},
                                         HandoverRow{"Video", 1, "SelectProfile(0,1)"},
                                         HandoverRow{"Code2RunsNothing", 2, nullptr},
                                         HandoverRow{"FramePhoto", 3, "SelectProfile(0,3)"},
                                         HandoverRow{"Code4RunsNothing", 4, nullptr},
                                         HandoverRow{"FixedPhoto", 5, "SelectProfile(0,4)"},
                                         HandoverRow{"MessagingVideo", 6, "SelectProfile(0,2)"}),
                         [](const testing::TestParamInfo<HandoverRow> &info) { return std::string(info.param.name); });

// A dialog template with no controls.
std::vector<WORD> EmptyDialog()
{
    // Nine words are the 18 bytes of DLGTEMPLATE; the three zero words after it bring the template
    // to 24 bytes.
    std::vector<WORD> words(9, 0);
    DLGTEMPLATE header{WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 0, 0, 80, 60};
    std::memcpy(words.data(), &header, sizeof header);
    words.insert(words.end(), {0, 0, 0});   // no menu, the default class, no title
    return words;
}

INT_PTR RunDialog(HWND parent)
{
    static const std::vector<WORD> bytes = EmptyDialog();
    // The dialog procedure never ends the dialog itself. RunDialog therefore blocks until
    // something else ends it, which is what the hand-over is tested for.
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), parent,
                                   [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; },
                                   0);
}

TEST_F(HandoverTest, AnOpenDialogEndsAsCancelledBeforeTheSwitch)
{
    std::vector<HWND> open;
    CallLog::Get().OnCall("SelectProfile", [&] {
        // The switch runs once no dialog of ours is left.
        EXPECT_TRUE(handset::test::OpenDialogs().empty());
    });
    // Scripted before the dialog opens, because RunDialog does not return while it is up. The
    // hand-over is posted from inside and picked up by the dialog's own message loop.
    handset::test::ScriptDialogs({[&](HWND dialog) {
        open.push_back(dialog);
        HandOver(COMMAND_FRAME_PHOTO);
    }});
    EXPECT_EQ(RunDialog(Main()), IDCANCEL);
    handset::test::ClearDialogScript();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_FALSE(IsWindow(open[0]));
    // Gives a switch that is still queued its turn before the log is read.
    Pump();
    EXPECT_EQ(Selections(), (std::vector<std::string>{"SelectProfile(0,3)"}));
    EXPECT_EQ(g_app.commandCode, COMMAND_NONE);
    EXPECT_EQ(GetForegroundWindow(), Main());
}

TEST_F(HandoverTest, NestedDialogsAllEndAndTheSwitchRunsOnce)
{
    std::vector<HWND> open;
    INT_PTR inner = 0;
    // The first entry handles the outer dialog and the second the inner one. The outer entry is
    // still waiting in RunDialog when the hand-over is posted, so both modal loops have to unwind,
    // the inner one first.
    handset::test::ScriptDialogs({[&](HWND dialog) {
                                      open.push_back(dialog);
                                      inner = RunDialog(dialog);
                                  },
                                  [&](HWND dialog) {
                                      open.push_back(dialog);
                                      HandOver(COMMAND_VIDEO);
                                  }});
    EXPECT_EQ(RunDialog(Main()), IDCANCEL);
    handset::test::ClearDialogScript();
    EXPECT_EQ(inner, IDCANCEL);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_FALSE(IsWindow(open[0]));
    EXPECT_FALSE(IsWindow(open[1]));
    Pump();
    // One hand-over gives one selection, however many dialogs had to end for it.
    EXPECT_EQ(Selections(), (std::vector<std::string>{"SelectProfile(0,1)"}));
}

TEST_F(HandoverTest, ADialogClassWindowWithoutALoopGoesAtOnce)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProcW(w, m, wp, lp); };
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // Window class names are compared without regard to case, so this is the same name as
    // "Dialog". The window is created directly and has no modal loop that could end it.
    windowClass.lpszClassName = u"DIALOG";
    RegisterClassW(&windowClass);
    HWND loose = CreateWindowExW(0, u"DIALOG", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(CloseOwnDialogs(), 0);
    // Checked without a pump in between: the window must be gone by the time CloseOwnDialogs
    // returns.
    EXPECT_FALSE(IsWindow(loose));
}

struct ShutterRow {
    const char *name;
    bool inFront;
    bool menuOpen;
    bool open;
    // The run state at the moment the hand-over arrives.
    DWORD state;
    std::vector<std::string> calls;
};

class RemoteShutter : public HandoverTest, public testing::WithParamInterface<ShutterRow> {};

TEST_P(RemoteShutter, ShootsOrStopsOnlyInFront)
{
    const ShutterRow &row = GetParam();
    if (row.menuOpen) {
        ASSERT_TRUE(g_app.UpdateMenuBar());
        Pump();
        handset::test::PressKey(VK_TSOFT2);
        Pump();
        // Makes sure the key really opened the menu; otherwise the row would test the plain
        // preview.
        ASSERT_NE(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    }
    if (!row.inFront) {
        MakeOtherWindow();
        Pump();
    }
    if (row.open) g_app.captureFlags.Set(CF_DEVICE_OPEN);
    // Set after the pumps above, since messages handled there, such as losing the foreground, can
    // change the state.
    SetState(row.state);
    // Drops what the preparation logged, so the row lists just what the hand-over causes.
    CallLog::Get().ClearCalls();
    HandOver(COMMAND_REMOTE_SHUTTER);
    Pump();
    std::vector<std::string> calls;
    // rfind with position 0 matches at the start of the text only, so this skips painting calls,
    // which are not what the row is about.
    for (const std::string &call : Calls())
        if (call.rfind("PaintWindow", 0) != 0) calls.push_back(call);
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(g_app.commandCode, COMMAND_NONE);
    // With a menu open the foreground window is left unchecked.
    EXPECT_EQ(GetForegroundWindow() == Main() || row.menuOpen, true);
}

// In front, a shot needs both the open device and the preview state; with either missing, or a
// menu open, the code is used up without a call. The calls of RecordingStops are those of the last
// branch of StopRecordingCommand.
INSTANTIATE_TEST_SUITE_P(
    Rows, RemoteShutter,
    testing::Values(
        // Behind: forward (the activation starts the camera), and timer 130
        // starts it there too when it did not open.
        ShutterRow{"BehindComesForwardAndStarts", false, false, false, RUN_IDLE, {"StartCamera()", "StartCamera()"}},
        ShutterRow{"Previewing", true, false, true, RUN_PREVIEW, {"Shutter()"}},
        ShutterRow{"RecordingStops", true, false, true, RUN_RECORDING, {"StopStream()", "RestartPreview(1,1)"}},
        ShutterRow{"AMenuIsOpen", true, true, true, RUN_PREVIEW, {}},
        ShutterRow{"CameraClosed", true, false, false, RUN_PREVIEW, {}},
        ShutterRow{"IdleWithTheCameraOpen", true, false, true, RUN_IDLE, {}}),
    [](const testing::TestParamInfo<ShutterRow> &info) { return std::string(info.param.name); });

TEST_F(HandoverTest, AnyOtherCodeDoesNothing)
{
    HandOver(47);
    Pump();
    EXPECT_TRUE(Calls().empty());
    // Unlike the known codes, which are reset to COMMAND_NONE, an unknown one stays as it was.
    EXPECT_EQ(g_app.commandCode, 47);
}

// ---- The task manager ----------------------------------------------------------------

class TaskManagerTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The programs and files of the tests lie on the card, so it must be in before they are
        // made.
        ASSERT_TRUE(handset::test::SetCardInserted(true));
    }
    // The programs run from the card: the program's folder is not "\Windows".
    static void ProgramsOnTheCard()
    {
        ASSERT_TRUE(handset::device::WriteSetting("programs.on-card", "1"));
        WCHAR own[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, own, MAX_PATH);
        // Checks that the setting took effect. Were the program still in "\Windows", both places
        // searched would be the same and the rows would prove nothing.
        ASSERT_EQ(std::u16string(own).rfind(u"\\Storage Card\\", 0), 0u);
    }
};

struct TaskRow {
    const char *name;
    std::vector<const char16_t *> registered;   // programs on the device
    // Such a file passes the search in ShowTaskManager but fails in CreateProcessW, which reaches
    // the message by the second way.
    std::vector<const char16_t *> plainFiles;   // files that are no program
    const char16_t *started;                    // nullptr: none started
    bool message;
};

class TaskTable : public TaskManagerTest, public testing::WithParamInterface<TaskRow> {};

TEST_P(TaskTable, StartsItFromTheProgramsFolderOrFromWindows)
{
    const TaskRow &row = GetParam();
    for (const char16_t *path : row.registered) {
        std::string error;
        // The handset path stands for a host program that ends at once with success, so a start
        // leaves a record and nothing running.
        ASSERT_TRUE(handset::test::RegisterProgram(path, "/bin/true", &error)) << error;
    }
    for (const char16_t *path : row.plainFiles) ASSERT_TRUE(MakeFile(path));
    ProgramsOnTheCard();
    handset::test::ClearServiceRecords();
    handset::test::MessageBoxHook boxes;
    Send(WM_TASK_MANAGER);
    auto starts = handset::test::ProcessStarts();
    if (row.started) {
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts.back().path, row.started);
        // ShowTaskManager passes no command line.
        EXPECT_EQ(starts.back().commandLine, u"");
    }
    // Attempts are recorded too: the plain file leaves a record although nothing started, while
    // the row without files leaves none.
    EXPECT_EQ(starts.empty(), row.started == nullptr && row.plainFiles.empty());
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), row.message ? 1u : 0u);
    if (row.message) {
        // Compares the beginning only, so text after this sentence does not matter.
        EXPECT_EQ(shown[0].text.rfind(u"The task manager could not be started.", 0), 0u);
    }
}

const char16_t kOwnFolder[] = u"\\Storage Card\\Yx_Task_Manager.exe";
const char16_t kWindows[] = u"\\Windows\\Yx_Task_Manager.exe";

// (The start from "\Windows" while the program runs elsewhere is a test of
// the real program: camdeck_process_test.cpp.)
INSTANTIATE_TEST_SUITE_P(Rows, TaskTable,
                         testing::Values(TaskRow{"FromTheProgramsFolder", {kOwnFolder, kWindows}, {}, kOwnFolder, false},
                                         TaskRow{"Missing", {}, {}, nullptr, true},
                                         TaskRow{"AFileThatDoesNotStart", {}, {kOwnFolder}, nullptr, true}),
                         [](const testing::TestParamInfo<TaskRow> &info) { return std::string(info.param.name); });

TEST_F(TaskManagerTest, ARunningTaskManagerComesForward)
{
    // The class and title are the pair ShowTaskManager searches for.
    HWND taskManager = MakeOtherWindow(u"Dialog", u"Task Manager");
    // Takes the foreground back, so that the task manager can only be in front later because the
    // message brought it there.
    SetForegroundWindow(Main());
    Pump();
    handset::test::ClearServiceRecords();
    Send(WM_TASK_MANAGER);
    Pump();
    EXPECT_EQ(GetForegroundWindow(), taskManager);
    EXPECT_TRUE(handset::test::ProcessStarts().empty());
}

} // namespace
} // namespace camdeck_test
