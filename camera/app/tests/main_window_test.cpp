// The main window's message table: each message reaches the member that
// handles it, with its arguments, in the run states that matter; the
// window's creation and its end.
#include <functional>

#include "camera/app/tests/main_window_support.h"
#include "handset/test/shell.h"
#include "viewer/media_viewer.h"

// The program's entry (win_main.cpp), called here as the start-up would.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

namespace camdeck_test {
namespace {

// Tests lend the address of this object to g_app.viewer. It has static storage and must not be
// deleted; the calls made on it are read from the log.
CMediaViewer g_viewer;

// One message sent to the window, with the value it must return and every call it may cause. The
// result is the window's own: the action key gives 1 here, although OnKeyDown itself returns 0 for
// it.
struct DispatchRow {
    const char *name;
    std::function<void()> prepare;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    std::vector<std::string> calls;
};

class DispatchTable : public MainWindowTest, public testing::WithParamInterface<DispatchRow> {};

TEST_P(DispatchTable, ReachesTheMemberWithItsArguments)
{
    const DispatchRow &row = GetParam();
    // Every row gets a last file, so the rows in which the viewer asks for one have a path to
    // expect.
    g_app.lastFile = u"\\My Documents\\IMG_0001.jpg";
    if (row.prepare) row.prepare();
    EXPECT_EQ(Send(row.message, row.wParam, row.lParam), row.result);
    // The whole log is compared here, repaints included, so a message that also caused a
    // PaintWindow would fail its row.
    EXPECT_EQ(Calls(), row.calls);
}

void Photo() { SetType(CAPTURE_PHOTO, CAPS_PHOTO); }
void Viewer() { g_app.viewer = &g_viewer; }

// WM_COMMAND hands back what the command gave, 0 for the shutter and 1 for the unknown 4242, and a
// 7 in the high word of wParam changes nothing. The two recorder messages share one member, which
// tells them apart by its argument, 1524 or 1525.
INSTANTIATE_TEST_SUITE_P(
    Rows, DispatchTable,
    testing::Values(
        DispatchRow{"EraseBackgroundDoesNothing", nullptr, WM_ERASEBKGND, 0, 0, 1, {}},
        DispatchRow{"NcActivateTrueStartsTheCamera", nullptr, WM_NCACTIVATE, TRUE, 0, 1, {"StartCamera()"}},
        DispatchRow{"Message1326FalseStopsIt", nullptr, WM_CAMERA_ACTIVATE, FALSE, 0, 1, {"StopCamera()"}},
        DispatchRow{"ActionKeyWhilePreviewing", [] { SetState(RUN_PREVIEW); }, WM_KEYDOWN, VK_RETURN, 0, 1,
                    {"Shutter()"}},
        DispatchRow{"KeyNotOfTheWindow", [] { SetState(RUN_PREVIEW); }, WM_KEYDOWN, '7', 0, 1, {}},
        DispatchRow{"CommandResultIsReturned", [] { SetState(RUN_PREVIEW); }, WM_COMMAND, IDM_SHUTTER, 0, 0,
                    {"Shutter()"}},
        DispatchRow{"UnknownCommandGivesOne", [] { SetState(RUN_PREVIEW); }, WM_COMMAND, 4242, 0, 1, {}},
        DispatchRow{"CommandIdIsTheLowWord", [] { SetState(RUN_PREVIEW); }, WM_COMMAND,
                    MAKEWPARAM(IDM_SHUTTER, 7), 0, 0, {"Shutter()"}},
        DispatchRow{"TimerResultIsZero", nullptr, WM_TIMER, 123, 0, 0, {}},
        DispatchRow{"MenuLoopMessagesDoNothing", nullptr, WM_ENTERMENULOOP, 0, 0, 1, {}},
        DispatchRow{"NeedFileFinishesAPendingPhotoFirst",
                    [] {
                        // All three conditions are needed for both calls: a photo, a viewer and a
                        // still under way. FinishCapture has to come first, so that the viewer is
                        // not given a file before the capture is complete.
                        Photo();
                        Viewer();
                        SetState(RUN_STILL);
                    },
                    WM_VIEWER_NEEDFILE, 0, 0, 1,
                    {"FinishCapture()", "Viewer.SetFile(\\My Documents\\IMG_0001.jpg)"}},
        DispatchRow{"NeedFileOfAFramePhotoFinishesNothing",
                    [] {
                        // The same state with the frame type: the still is left alone and the
                        // viewer gets its file at once.
                        SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO);
                        Viewer();
                        SetState(RUN_STILL);
                    },
                    WM_VIEWER_NEEDFILE, 0, 0, 1, {"Viewer.SetFile(\\My Documents\\IMG_0001.jpg)"}},
        DispatchRow{"NeedFileWithoutAViewer",
                    [] {
                        // Finishing the photo does not depend on a viewer. With a null pointer
                        // only the SetFile call is left out.
                        Photo();
                        SetState(RUN_STILL);
                    },
                    WM_VIEWER_NEEDFILE, 0, 0, 1, {"FinishCapture()"}},
        DispatchRow{"ViewerCloseAfterThePendingPhoto",
                    [] {
                        // Closing follows the same order as asking for the file: the pending photo
                        // is finished while the viewer is still there.
                        Photo();
                        Viewer();
                        SetState(RUN_STILL);
                    },
                    WM_VIEWER_CLOSE, 0, 0, 1, {"FinishCapture()", "Viewer.Close()"}},
        DispatchRow{"ViewerCloseWhilePreviewing",
                    [] {
                        // No still is under way, so there is nothing to finish and only the close
                        // remains.
                        Photo();
                        Viewer();
                        SetState(RUN_PREVIEW);
                    },
                    WM_VIEWER_CLOSE, 0, 0, 1, {"Viewer.Close()"}},
        DispatchRow{"HandoverGivesZero", nullptr, WM_HANDOVER, 0, 0, 0, {}},
        DispatchRow{"DialogDeactivatedEndsARequest", [] { SetState(RUN_PREVIEW | RUN_SERVICE); },
                    WM_DIALOG_DEACTIVATED, 0, 0, 1, {"EndServiceSession(1)"}},
        DispatchRow{"DialogDeactivatedOutsideARequest", [] { SetState(RUN_PREVIEW); }, WM_DIALOG_DEACTIVATED, 0, 0,
                    1, {}},
        DispatchRow{"ServiceBeginDuringARequest", [] { SetState(RUN_IDLE | RUN_SERVICE); }, WM_SERVICE_BEGIN, 0, 0,
                    1, {"BeginServiceSession()"}},
        DispatchRow{"ServiceBeginWithoutOne", [] { SetState(RUN_IDLE); }, WM_SERVICE_BEGIN, 0, 0, 1, {}},
        DispatchRow{"StillSavedFinishesThePhoto",
                    [] {
                        // Here the message itself reports the saved still. It leads to
                        // FinishCapture only for a photo in RUN_STILL; the next two rows change
                        // the type and then the state, and each gives no call.
                        Photo();
                        SetState(RUN_STILL);
                    },
                    WM_STILL_SAVED, 0, 0, 1, {"FinishCapture()"}},
        DispatchRow{"StillSavedOfAFramePhoto",
                    [] {
                        SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO);
                        SetState(RUN_STILL);
                    },
                    WM_STILL_SAVED, 0, 0, 1, {}},
        DispatchRow{"StillSavedAfterThePhoto", [] { Photo(); SetState(RUN_PREVIEW); }, WM_STILL_SAVED, 0, 0, 1, {}},
        DispatchRow{"RecorderError", nullptr, WM_RECORDER_ERROR, 0, 0, 1, {"OnRecorderNotify(1524)"}},
        DispatchRow{"RecorderLimit", nullptr, WM_RECORDER_LIMIT, 0, 0, 1, {"OnRecorderNotify(1525)"}},
        DispatchRow{"FileChangeWithoutANotification", nullptr, WM_FILECHANGEINFO, 0, 0, 1, {}}),
    [](const testing::TestParamInfo<DispatchRow> &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, PaintHandsThePaintRectangleToThePreview)
{
    RECT part{10, 20, 30, 40};
    // Anything still waiting to be painted would be joined with the new part and make the
    // rectangle larger, so the window is validated first.
    ValidateRect(Main(), nullptr);
    InvalidateRect(Main(), &part, FALSE);
    // UpdateWindow sends WM_PAINT straight to the window, so no message loop is needed before the
    // check.
    UpdateWindow(Main());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PaintWindow(10,20,30,40)"}));
}

TEST_F(MainWindowTest, HotKeyPostsTheShutterCommand)
{
    SetState(RUN_PREVIEW);
    // The key sits in the high word of lParam and the modifiers in the low word, here 0.
    EXPECT_EQ(Send(WM_HOTKEY, 0, MAKELPARAM(0, VK_TBACK)), 1);
    // The hot key only posts the command. Nothing may have happened before the queue is run, so a
    // direct call to the shutter would fail here.
    EXPECT_TRUE(Calls().empty());
    Pump();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Shutter()"}));
}

TEST_F(MainWindowTest, OnlyTheNewestVideoFrameIsHandedOn)
{
    // The messages carry no data; the handler takes pointer and size from g_app. The buffer is
    // local, so it has to live until Pump has returned.
    BYTE frame[16] = {};
    g_app.lastFrame = frame;
    g_app.lastFrameBytes = sizeof frame;
    // Three messages stand for frames that arrived faster than they were shown. One call must come
    // out of them, with the 16 bytes of the buffer.
    for (int i = 0; i < 3; ++i) PostMessageW(Main(), WM_VIDEO_FRAME_READY, 0, 0);
    Pump();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OnVideoFrameReady(ptr,16)"}));
}

// ---- Creation --------------------------------------------------------------

struct CreateRow {
    const char *name;
    DWORD flags;
    std::vector<std::string> calls;
    // Whether the new window is expected to register for file changes, which only the row with a
    // frame profile does.
    bool registered;
};

class CreateTable : public MainWindowTest, public testing::WithParamInterface<CreateRow> {};

TEST_P(CreateTable, MakesTheDisplayAndRegistersForFrameFiles)
{
    const CreateRow &row = GetParam();
    // The flags have to be set before the window exists, because they are read while it is being
    // created.
    g_app.captureFlags.Set(row.flags);
    // This is a second window of the program's class, beside the one from SetUp. Creating it moves
    // g_app.mainWindow to the new handle, which the next checks confirm.
    HWND window = CreateWindowExW(0, u"VOKRA20_Main", u"", 0, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_app.mainWindow, window);
    EXPECT_EQ(Calls(), row.calls);
    bool registered = false;
    for (const auto &registration : handset::test::ChangeRegistrations()) {
        // Registrations of other windows are skipped, so only the window made here decides the
        // result.
        if (registration.window != window) continue;
        registered = true;
        EXPECT_EQ(registration.eventMask, 0x2381Fu);
        EXPECT_TRUE(registration.watchDir.empty());
        EXPECT_FALSE(registration.recursive);
    }
    EXPECT_EQ(registered, row.registered);
    // WM_DESTROY ends the registration and the loop.
    DestroyWindow(window);
    // None may be left for the destroyed window, also in the rows that never had one.
    for (const auto &registration : handset::test::ChangeRegistrations()) EXPECT_NE(registration.window, window);
    MSG quit;
    // WM_QUIT belongs to the thread and not to a window, hence the null handle. Taking it out of
    // the queue also keeps it from ending a later message loop.
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A flash adds one more display command after the usual two. A frame profile leaves the display
// calls as they are and adds the registration.
INSTANTIATE_TEST_SUITE_P(
    Rows, CreateTable,
    testing::Values(CreateRow{"Plain", 0, {"Osd.Create(ptr,15,16763904)", "Osd.SendCommand(1703,13,0,1)"}, false},
                    CreateRow{"WithAFlash", CF_FLASH,
                              {"Osd.Create(ptr,15,16763904)", "Osd.SendCommand(1703,13,0,1)",
                               "Osd.SendCommand(1716,15,1,0)"},
                              false},
                    CreateRow{"WithAFrameProfile", CF_FRAME_PROFILE,
                              {"Osd.Create(ptr,15,16763904)", "Osd.SendCommand(1703,13,0,1)"}, true}),
    [](const testing::TestParamInfo<CreateRow> &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, FileChangesReachTheFrameList)
{
    g_app.captureFlags.Set(CF_FRAME_PROFILE);
    SHCHANGENOTIFYENTRY entry{0x2381F, nullptr, FALSE};
    // The window from SetUp was created before the flag was set, so the test registers it by hand,
    // with the same mask that CreateTable expects.
    ASSERT_TRUE(SHChangeNotifyRegister(Main(), &entry));
    struct Row {
        LONG event;
        const char16_t *item1;
        const char16_t *item2;
        std::vector<std::string> calls;
    };
    // A rename counts as the old name removed and then the new one added, in that order. An update
    // is treated like a new file, and a new folder is ignored.
    const Row rows[] = {
        {SHCNE_RENAMEITEM, u"\\Frames\\a.gif", u"\\Frames\\b.gif",
         {"OnFrameFileRemoved(\\Frames\\a.gif)", "OnFrameFileAdded(\\Frames\\b.gif)"}},
        {SHCNE_CREATE, u"\\Frames\\c.gif", nullptr, {"OnFrameFileAdded(\\Frames\\c.gif)"}},
        {SHCNE_UPDATEITEM, u"\\Frames\\c.gif", nullptr, {"OnFrameFileAdded(\\Frames\\c.gif)"}},
        {SHCNE_DELETE, u"\\Frames\\c.gif", nullptr, {"OnFrameFileRemoved(\\Frames\\c.gif)"}},
        {SHCNE_MKDIR, u"\\Frames\\d", nullptr, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.event);
        // The rows share one window and one log, so each has to start with an empty log.
        CallLog::Get().ClearCalls();
        handset::test::InjectFileChange(row.event, row.item1, row.item2);
        Pump();
        EXPECT_EQ(Calls(), row.calls);
        // Each notification must be released once it is handled, also for the folder event that
        // leads to no call.
        EXPECT_EQ(handset::test::LiveChangeNotifications(), 0u);
    }
}

// ---- The end ----------------------------------------------------------------

TEST_F(MainWindowTest, CloseJoinsTheSaveThreadThenStopsThenReleasesThenDestroys)
{
    g_app.viewer = &g_viewer;
    g_app.frameList.Add(u"\\Frames\\a.gif");
    // The save thread is still at work when WM_CLOSE comes.
    static HANDLE release;
    // The handle is static because the thread function is a lambda without captures; one with
    // captures would not convert to a thread procedure. The event is manual-reset and starts
    // unset, so the thread waits.
    release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_app.saveThread = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            WaitForSingleObject(release, INFINITE);
            CallLog::Get().Record("SaveThreadEnded");
            return 1;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(g_app.saveThread, nullptr);
    // Both handles are copied now, since after the close g_app can no longer be relied on to hold
    // them.
    HWND main = Main(), service = g_app.serviceWindow;
    CallLog::Get().OnCall("ReleaseAll", [main, service] {
        // The windows still stand while everything is released.
        EXPECT_TRUE(IsWindow(main));
        EXPECT_TRUE(IsWindow(service));
    });
    // A null handle at this point shows that the thread was joined and its handle dropped before
    // the camera is stopped.
    CallLog::Get().OnCall("StopCamera", [] { EXPECT_EQ(g_app.saveThread, nullptr); });
    // Send handles WM_CLOSE on this very thread, and the close waits for the save thread. If the
    // event were set after it, Send would never return.
    SetEvent(release);
    Send(WM_CLOSE);
    CloseHandle(release);
    // The window going takes the activation with it, which stops the
    // (stopped) camera once more.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SaveThreadEnded", "StopCamera()", "StopFrameScanThread()",
                                                 "Viewer.Close()", "DestroyMediaViewer(ptr)", "ReleaseAll()",
                                                 "StopCamera()"}));
    // Closing has to leave nothing behind: both windows are gone, the frame list is empty, and the
    // pointers to the viewer and the display bitmap are null.
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(service));
    EXPECT_EQ(g_app.frameList.GetCount(), 0);
    EXPECT_EQ(g_app.viewer, nullptr);
    EXPECT_EQ(g_app.osdBitmap, nullptr);
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(MainWindowTest, TheMainWindowGoesBeforeTheServiceWindow)
{
    HWND service = g_app.serviceWindow;
    static bool serviceStoodWhenMainWent;
    // Statics keep their values between runs in one process, so the result is cleared here and not
    // only where it is defined.
    serviceStoodWhenMainWent = false;
    static HWND serviceWindow;
    serviceWindow = service;
    // A subclass sees WM_DESTROY of the main window.
    static WNDPROC original;
    // The old procedure is fetched before it is replaced, because the new one passes every message
    // on to it.
    original = reinterpret_cast<WNDPROC>(GetWindowLongW(Main(), GWL_WNDPROC));
    SetWindowLongW(Main(), GWL_WNDPROC,
                   reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>([](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                       // The service window is looked at just when the main window gets
                       // WM_DESTROY. After Send has returned both are gone, and the order could no
                       // longer be seen.
                       if (m == WM_DESTROY) serviceStoodWhenMainWent = IsWindow(serviceWindow) != FALSE;
                       return CallWindowProcW(original, w, m, wp, lp);
                   })));
    Send(WM_CLOSE);
    EXPECT_TRUE(serviceStoodWhenMainWent);
    EXPECT_FALSE(IsWindow(service));
}

// A display list that cannot be made fails the window, and the program ends
// with -102 before its loop.
class ProgramEntryTest : public DeviceTest {
protected:
    // The same preparation as in MainWindowTest, but it stops before the start-up calls, because
    // here WinMain itself has to make them.
    void SetUp() override
    {
        handset::test::ResetWindowSystem();
        DeviceTest::SetUp();
        ASSERT_TRUE(handset::test::SetBattery(80, false));
        ResetApplication();
        CallLog::Get().Clear();
    }
    void TearDown() override
    {
        CallLog::Get().Clear();
        ResetApplication();
        handset::test::ResetWindowSystem();
        DeviceTest::TearDown();
    }
};

TEST_F(ProgramEntryTest, AFailedDisplayListEndsTheProgramWithMinus102)
{
    // The scripted FALSE makes the display list fail while the main window is being created.
    CallLog::Get().Script("Osd.Create", {FALSE});
    // WinMain must come back by itself: nothing here posts a quit message, so entering the message
    // loop would hang the test.
    EXPECT_EQ(WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(u""), SW_SHOW), -102);
    EXPECT_EQ(FindWindowW(u"VOKRA20_Main", nullptr), nullptr);
    // The failed window must not leave its handle in g_app, where later code would take it for a
    // live one.
    EXPECT_EQ(g_app.mainWindow, nullptr);
    // The failure is reported by the exit code alone, without a message box.
    EXPECT_TRUE(handset::test::OpenMessageBoxes().empty());
}

} // namespace
} // namespace camdeck_test
