// The start-up checks, the windows InitInstance makes, and the receiving side
// of the hand-over, in this process's window system.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "camera/app/camdeck_ids.h"
#include "camera/app/command_line.h"
#include "camera/app/outside_programs.h"
#include "camera/app/tests/app_test_support.h"
#include "handset/test/control.h"
#include "handset/test/msgbox.h"

namespace camdeck_test {
namespace {

// Takes the application object through its start: the checks on battery, memory reserve and window
// classes, the making of the two windows, and the receiving of a handed-over command. CheckStartup
// registers the classes that InitInstance makes its windows from, so it runs first, or the test
// registers them itself. Tests that go through the real window procedure use g_app, because that
// procedure works on g_app; the others take a fresh CCameraApp.
class WindowTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // A window class stays registered in the process, so a name left by an earlier test would
        // make the next RegisterClassW for it fail.
        handset::test::ResetWindowSystem();
        DeviceTest::SetUp();
    }
    void TearDown() override
    {
        // The windows go while everything DeviceTest set up is still in place.
        handset::test::ResetWindowSystem();
        DeviceTest::TearDown();
    }
    // Class names are registered per module instance. The tests and the application must pass the
    // same handle, or a blocked name would not collide.
    HINSTANCE Instance() const { return GetModuleHandleW(nullptr); }
};

// ---- CheckStartup -----------------------------------------------------------

struct StartupRow {
    const char *name;
    // Lines of registry text, a key in brackets followed by its values. An empty list leaves the
    // defaults in force.
    std::vector<std::string> seed;
    int battery;             // percent; -1: no reading
    bool charging;
    const char16_t *blockedClass;   // registered beforehand, so that registration fails
    // 0 lets the program start, -105 is a battery too low, -101 a window class that could not be
    // registered.
    int result;
    // Threshold and reserve are compared on refusing rows as well, so both must be settled before
    // the check gives up.
    DWORD threshold;
    DWORD reserve;
    UINT detail;             // 0: no message
};

// WithParamInterface adds the row to an existing fixture. TestWithParam would bring in a second
// testing::Test base beside the one from WindowTest.
class StartupTable : public WindowTest, public testing::WithParamInterface<StartupRow> {};

// For classes whose messages do not matter: windows made with it never reach the application
// object.
LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

TEST_P(StartupTable, ChecksBatteryMemoryReserveAndClasses)
{
    const StartupRow &row = GetParam();
    Seed(row.seed);
    if (row.battery < 0) {
        ASSERT_TRUE(handset::test::SetNoBattery());
    } else {
        ASSERT_TRUE(handset::test::SetBattery(row.battery, row.charging));
    }
    // Taking the name first makes the application's own registration of that class fail.
    if (row.blockedClass) {
        WNDCLASSW blocked{};
        blocked.lpfnWndProc = PlainProc;
        blocked.hInstance = Instance();
        blocked.lpszClassName = row.blockedClass;
        ASSERT_NE(RegisterClassW(&blocked), 0);
    }
    // The hook has to exist before CheckStartup runs, so that a box is recorded here.
    handset::test::MessageBoxHook boxes;
    CCameraApp app;
    EXPECT_EQ(app.CheckStartup(Instance(), nullptr), row.result);
    EXPECT_EQ(app.lowBatteryThreshold, row.threshold);
    EXPECT_EQ(app.recordingMemoryReserve, row.reserve);
    auto shown = boxes.Boxes();
    if (row.detail == 0) {
        EXPECT_TRUE(shown.empty());
        EXPECT_FALSE(app.captureFlags.Test(CF_FATAL_SHOWN));
        // Both classes stand.
        WNDCLASSW again{};
        // A second registration serves as the probe. It must fail, and with the already-exists
        // error, which shows that CheckStartup registered the name.
        again.lpfnWndProc = PlainProc;
        again.hInstance = Instance();
        again.lpszClassName = u"TESM_AGENT";
        EXPECT_EQ(RegisterClassW(&again), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    } else {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, u"Camdeck");
        EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        // Searching backwards from position 0 can match at the very start only, so this tests a
        // prefix.
        EXPECT_EQ(shown[0].text.rfind(u"The camera cannot start.", 0), 0u);
        // Two details are known here. A row with a further message id would be compared with the
        // text about the windows, so it needs its own case.
        const char16_t *detailText = row.detail == IDS_BATTERY_LOW ? u"The battery is too low"
                                                                     : u"The camera's windows could not be made.";
        EXPECT_NE(shown[0].text.find(detailText), std::u16string::npos) << handset::text::ToUtf8(shown[0].text);
        EXPECT_TRUE(app.captureFlags.Test(CF_FATAL_SHOWN));
    }
}

const char kCommon[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\Common]";

// A dword in registry text is hexadecimal: 150 is written as dword:00000096.
std::string Threshold(DWORD v)
{
    char line[64];
    std::snprintf(line, sizeof line, "\"LowBatteryThreshold\"=dword:%08x", v);
    return line;
}

std::string Reserve(DWORD v)
{
    char line[64];
    std::snprintf(line, sizeof line, "\"ProMemLimit4Recording\"=dword:%08x", v);
    return line;
}

// The threshold is kept within 3 to 99: 2 becomes 3, so a battery at 4 passes, while 150 becomes
// 99, so a battery at 99 is refused. The reserve is accepted from 0x80000 to 0x500000, both ends
// included. A charging device passes at 4 percent under a threshold of 50, and so does one that
// gives no reading.
INSTANTIATE_TEST_SUITE_P(
    Rows, StartupTable,
    testing::Values(
        StartupRow{"Defaults", {}, 50, false, nullptr, 0, 5, 0x80000, 0},
        StartupRow{"Threshold2", {kCommon, Threshold(2)}, 4, false, nullptr, 0, 3, 0x80000, 0},
        StartupRow{"Threshold150", {kCommon, Threshold(150)}, 99, false, nullptr, -105, 99, 0x80000, IDS_BATTERY_LOW},
        StartupRow{"ReserveBelow", {kCommon, Reserve(0x7FFFF)}, 50, false, nullptr, 0, 5, 0x80000, 0},
        StartupRow{"ReserveLowest", {kCommon, Reserve(0x80000)}, 50, false, nullptr, 0, 5, 0x80000, 0},
        StartupRow{"ReserveInside", {kCommon, Reserve(0x200000)}, 50, false, nullptr, 0, 5, 0x200000, 0},
        StartupRow{"ReserveHighest", {kCommon, Reserve(0x500000)}, 50, false, nullptr, 0, 5, 0x500000, 0},
        // Out of range is reset to the lowest reserve, not clamped to the highest.
        StartupRow{"ReserveAbove", {kCommon, Reserve(0x500001)}, 50, false, nullptr, 0, 5, 0x80000, 0},
        StartupRow{"NoBatteryReading", {kCommon, Threshold(50)}, -1, false, nullptr, 0, 50, 0x80000, 0},
        StartupRow{"Charging", {kCommon, Threshold(50)}, 4, true, nullptr, 0, 50, 0x80000, 0},
        // The percent must be above the threshold: equal refuses.
        StartupRow{"Equal", {kCommon, Threshold(20)}, 20, false, nullptr, -105, 20, 0x80000, IDS_BATTERY_LOW},
        StartupRow{"Above", {kCommon, Threshold(20)}, 21, false, nullptr, 0, 20, 0x80000, 0},
        StartupRow{"Below", {}, 4, false, nullptr, -105, 5, 0x80000, IDS_BATTERY_LOW},
        StartupRow{"MainClassTaken", {}, 50, false, u"VOKRA20_Main", -101, 5, 0x80000, IDS_NO_WINDOW_CLASSES},
        StartupRow{"ServiceClassTaken", {}, 50, false, u"TESM_AGENT", -101, 5, 0x80000, IDS_NO_WINDOW_CLASSES},
        // The battery is checked before the classes.
        StartupRow{"LowBatteryFirst", {}, 2, false, u"VOKRA20_Main", -105, 5, 0x80000, IDS_BATTERY_LOW}),
    [](const testing::TestParamInfo<StartupRow> &info) { return std::string(info.param.name); });

TEST_F(WindowTest, AnUnknownPercentPasses)
{
    ASSERT_TRUE(handset::device::WriteSetting("battery", "unknown"));
    CCameraApp app;
    // At this threshold a known reading of 99 or less would count as low, so the pass comes from
    // the percent being unknown.
    app.lowBatteryThreshold = 99;
    EXPECT_FALSE(app.IsBatteryLow());
}

TEST_F(WindowTest, WithAPreviousInstanceNothingIsRegistered)
{
    CCameraApp app;
    EXPECT_EQ(app.CheckStartup(Instance(), Instance()), 0);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = Instance();
    windowClass.lpszClassName = u"VOKRA20_Main";
    // The registration succeeds because the name is still free: given a previous instance,
    // CheckStartup returns 0 without claiming it.
    EXPECT_NE(RegisterClassW(&windowClass), 0);
}

// ---- The replication log ------------------------------------------------------

TEST_F(WindowTest, TheReplicationLogStartsOnlyWithoutItsWindow)
{
    // The list of starts must hold nothing but what the next call adds.
    handset::test::ClearServiceRecords();
    StartReplicationLog();
    auto starts = handset::test::ProcessStarts();
    // An attempt that fails is recorded too, with its error, so the call can be checked without
    // the program being there.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].path, u"\\Windows\\repllog.exe");
    EXPECT_EQ(starts[0].commandLine, u"");
    // Not registered on a fresh device.
    EXPECT_FALSE(starts[0].started);
    EXPECT_EQ(starts[0].error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = Instance();
    windowClass.lpszClassName = u"ReplLog";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    // This window stands for a log that is already running; with it in place the second call must
    // start nothing.
    HWND log = CreateWindowExW(0, u"ReplLog", u"", 0, 0, 0, 10, 10, nullptr, nullptr, Instance(), nullptr);
    ASSERT_NE(log, nullptr);
    // The failed attempt from above is still in the records and would spoil the check for an empty
    // list.
    handset::test::ClearServiceRecords();
    StartReplicationLog();
    EXPECT_TRUE(handset::test::ProcessStarts().empty());
}

// ---- InitInstance and the first window procedure ---------------------------

TEST_F(WindowTest, InitInstanceMakesBothWindowsAndWmCloseTakesThemDown)
{
    // The key numbers leave gaps on purpose: the profile in key P5 ends up at index 1, so a mix-up
    // of key number and index is noticed. The switch /v then picks it by its capture type.
    Seed({"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\P2]", "\"Enable\"=dword:00000001",
          "\"CaptureType\"=dword:00000000", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\P5]",
          "\"Enable\"=dword:00000001", "\"CaptureType\"=dword:00000001", "\"CaptureFormat\"=dword:00000010"});
    CCameraApp &app = g_app;
    // Registers both window classes; without them InitInstance could not create its windows.
    ASSERT_EQ(app.CheckStartup(Instance(), nullptr), 0);
    ASSERT_TRUE(app.InitInstance(u"/v", SW_SHOW));

    EXPECT_EQ(std::u16string(app.userRootKey), kUserKey);
    // The video profile of key P5 is the second in the array.
    EXPECT_EQ(app.GetSelection(SEL_PROFILE), 1u);
    EXPECT_EQ(std::u16string(app.saveFolder), u"\\My Documents");

    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(app.screenRect, CRect(0, 0, width, height));
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));

    ASSERT_TRUE(IsWindow(app.mainWindow));
    EXPECT_EQ(FindWindowW(u"VOKRA20_Main", nullptr), app.mainWindow);
    WCHAR text[64] = {};
    GetWindowTextW(app.mainWindow, text, 64);
    EXPECT_EQ(std::u16string(text), u"Camdeck");
    EXPECT_TRUE(IsWindowVisible(app.mainWindow));
    RECT rect{};
    GetWindowRect(app.mainWindow, &rect);
    EXPECT_EQ(app.windowRect, CRect(rect));
    // The main window fills the work area, while screenRect holds the full screen.
    EXPECT_EQ(app.windowRect, CRect(work));

    ASSERT_TRUE(IsWindow(app.serviceWindow));
    EXPECT_FALSE(IsWindowVisible(app.serviceWindow));
    EXPECT_FALSE(IsWindowEnabled(app.serviceWindow));
    GetWindowRect(app.serviceWindow, &rect);
    // The service window lies just below the visible screen: with a height of 220 it would reach
    // from 220 to 240. It is also hidden, disabled and last in the window order.
    EXPECT_EQ(CRect(rect), CRect(0, height, width, height + 20));
    EXPECT_EQ(app.serviceRect, CRect(rect));
    EXPECT_EQ(GetWindow(app.mainWindow, GW_HWNDLAST), app.serviceWindow);

    ASSERT_NE(app.osdBitmap, nullptr);
    DIBSECTION dib{};
    // GetObjectW returns the full DIBSECTION size only for a bitmap made as a DIB section; for
    // another bitmap it fills just the BITMAP part.
    ASSERT_EQ(GetObjectW(app.osdBitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, 176);
    EXPECT_EQ(dib.dsBm.bmHeight, 36);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
    EXPECT_NE(app.osdDc, nullptr);
    EXPECT_EQ(app.viewer, nullptr);   // no viewer library yet

    // The background is never erased by the class brush.
    EXPECT_EQ(SendMessageW(app.mainWindow, WM_ERASEBKGND, 0, 0), 1);

    // SendMessageW returns after the procedure has finished, so the windows and drawing objects
    // must be gone at once, without a message loop.
    SendMessageW(app.mainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(app.mainWindow));
    EXPECT_FALSE(IsWindow(app.serviceWindow));
    EXPECT_EQ(app.osdBitmap, nullptr);
    EXPECT_EQ(app.osdDc, nullptr);
    MSG message{};
    // WM_QUIT belongs to the thread, not to a window, hence the null handle. Removing it also
    // keeps it from ending the message loop of a later test.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowTest, InitInstanceFailsWhenABitmapOrAWindowCannotBeMade)
{
    struct Row {
        const char *name;
        bool failBitmap;
        bool failWindow;
        // When false, the service class stays unregistered, and that is how its window fails. A
        // failing CreateWindowExW call would hit the main window, which is made first.
        bool serviceClass;
    };
    const Row rows[] = {
        {"bitmap", true, false, true},
        {"main window", false, true, true},
        {"service window", false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one test body, so the classes of the previous row must go before they are
        // registered again.
        handset::test::ResetWindowSystem();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PlainProc;
        windowClass.hInstance = Instance();
        windowClass.lpszClassName = u"VOKRA20_Main";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        if (row.serviceClass) {
            windowClass.lpszClassName = u"TESM_AGENT";
            ASSERT_NE(RegisterClassW(&windowClass), 0);
        }
        // The count of 1 spends the failure on the first call that InitInstance makes.
        if (row.failBitmap) handset::test::FailNextCalls(handset::test::FailingCall::CreateDIBSection, 1);
        if (row.failWindow) handset::test::FailNextCalls(handset::test::FailingCall::CreateWindowExW, 1);
        CCameraApp app;
        EXPECT_FALSE(app.InitInstance(u"", SW_SHOW));
        // Whatever step failed, no service window handle may be left behind.
        EXPECT_EQ(app.serviceWindow, nullptr);
    }
}

TEST_F(WindowTest, TheProgramsIconIsAResource)
{
    HICON icon = LoadIconW(Instance(), MAKEINTRESOURCEW(IDI_CAMDECK));
    EXPECT_NE(icon, nullptr);
    if (icon) DestroyIcon(icon);
}

// The icon resource holds an .ico file: ImageMagick reads it as a 32 x 32 icon.
TEST_F(WindowTest, TheIconResourceReadsAsAnIconFile)
{
    // A machine without the tool skips the test instead of failing it.
    if (std::system("command -v identify > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's identify is missing";
    HRSRC resource = FindResourceW(Instance(), MAKEINTRESOURCEW(IDI_CAMDECK), RT_ICON);
    ASSERT_NE(resource, nullptr);
    const BYTE *bytes = static_cast<const BYTE *>(LockResource(LoadResource(Instance(), resource)));
    DWORD size = SizeofResource(Instance(), resource);
    ASSERT_NE(bytes, nullptr);
    std::string path = Root() + "/camdeck.ico";
    {
        // The stream closes at the end of this block, so the bytes are written out before identify
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes), size);
    }
    // The doubled backslash leaves the line break to identify, which ends each image's line with
    // it. Error text joins the output, so a failure explains itself.
    std::string command = "identify -format '%m %wx%h\\n' '" + path + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    std::string output;
    while (std::fgets(line, sizeof line, pipe)) output += line;
    // pclose waits for the command and returns its status; 0 means that identify could read the
    // file.
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, "ICO 32x32\n");
}

// ---- The hand-over ------------------------------------------------------------

struct HandoverRow {
    const char *name;
    // 204 marks a command line in lpData. Any other value is itself the command code.
    ULONG_PTR dwData;
    std::u16string bytes;   // the characters behind lpData
    // A byte count that need not agree with the length of the text: the rows use it to cut a line
    // short or to leave room for a NUL.
    DWORD cbData;
    bool nullData;
    LONG code;
};

class HandoverTable : public WindowTest, public testing::WithParamInterface<HandoverRow> {
protected:
    void SetUp() override
    {
        // The base class resets the window system, so it has to run before the target's class is
        // registered.
        WindowTest::SetUp();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PlainProc;
        windowClass.hInstance = Instance();
        windowClass.lpszClassName = u"HandoverTarget";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        target_ = CreateWindowExW(0, u"HandoverTarget", u"", 0, 0, 0, 10, 10, nullptr, nullptr, Instance(), nullptr);
        ASSERT_NE(target_, nullptr);
    }
    // Counts by taking the messages out, so a second call would start from zero. Other messages
    // stay in the queue.
    int PostedHandovers()
    {
        int count = 0;
        MSG message;
        while (PeekMessageW(&message, target_, WM_HANDOVER, WM_HANDOVER, PM_REMOVE)) ++count;
        return count;
    }
    HWND target_ = nullptr;
};

TEST_P(HandoverTable, StoresTheCodeAndPostsOnce)
{
    const HandoverRow &row = GetParam();
    // The characters live in a block of exactly cbData bytes, so a read past
    // them is caught by the address sanitizer.
    std::vector<BYTE> block(row.cbData);
    // A literal becomes a string only up to its first NUL, so u"/v\0" holds two characters. The
    // block starts out zeroed and supplies the terminator: with cbData 6, four bytes are copied
    // and the last two stay 0. With cbData 3, "/t" loses half of its second character.
    size_t copied = std::min<size_t>(row.cbData, row.bytes.size() * 2);
    if (copied) std::memcpy(block.data(), row.bytes.data(), copied);
    COPYDATASTRUCT data{row.dwData, row.cbData, row.nullData ? nullptr : block.data()};
    // An empty vector may return a null pointer, which would turn this into the null case. A bad
    // address that is not null tests the zero count by itself, since reading it would crash.
    if (row.cbData == 0 && !row.nullData) data.lpData = reinterpret_cast<void *>(0x10);   // never to be read

    CCameraApp app;
    app.mainWindow = target_;
    // No row expects 77, so a code that was never stored cannot pass for a result.
    app.commandCode = 77;
    app.ReceiveHandover(&data);
    EXPECT_EQ(app.commandCode, row.code);
    EXPECT_EQ(PostedHandovers(), 1);
}

std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

// A line without a switch gives COMMAND_PHOTO, but one without a single whole character gives
// COMMAND_NONE. Of "ab/c" in 4 bytes only "ab" counts. The long lines have 312 and 302 characters,
// with the switch at index 10, inside the 260 that are parsed, and at index 270, beyond them.
INSTANTIATE_TEST_SUITE_P(
    Rows, HandoverTable,
    testing::Values(
        HandoverRow{"LineWithSwitch", 204, u"/v\0", 6, false, COMMAND_VIDEO},
        HandoverRow{"EmptyLine", 204, u"\0", 2, false, COMMAND_NONE},
        HandoverRow{"NullData", 204, u"", 8, true, COMMAND_NONE},
        HandoverRow{"NoBytes", 204, u"", 0, false, COMMAND_NONE},
        HandoverRow{"OneByte", 204, u"/", 1, false, COMMAND_NONE},
        // An odd count takes the whole characters only.
        HandoverRow{"OddCount", 204, u"/t\0", 5, false, COMMAND_FRAME_PHOTO},
        HandoverRow{"OddCountCutsTheSwitch", 204, u"/t", 3, false, COMMAND_PHOTO},
        // Without a terminating NUL only cbData / 2 characters count.
        HandoverRow{"NoNul", 204, u"/c", 4, false, COMMAND_REMOTE_SHUTTER},
        HandoverRow{"NoNulSwitchBeyond", 204, u"ab/c", 4, false, COMMAND_PHOTO},
        // At most 260 characters are parsed.
        HandoverRow{"LongLineSwitchInside", 204, Repeat(u'a', 10) + u"/m" + Repeat(u'b', 300), 624, false,
                    COMMAND_MESSAGING_VIDEO},
        HandoverRow{"LongLineSwitchBeyond", 204, Repeat(u'a', 270) + u"/m" + Repeat(u'b', 30), 604, false,
                    COMMAND_PHOTO},
        // Any other dwData is the code itself; lpData is never read.
        HandoverRow{"Code1", 1, u"", 0, false, 1},
        HandoverRow{"Code255", 255, u"", 0, false, 255},
        HandoverRow{"Code47000", 47000, u"", 0, true, 47000}),
    [](const testing::TestParamInfo<HandoverRow> &info) { return std::string(info.param.name); });

// Uses the fixture without a row, so GetParam must not be called here and the data is built by
// hand.
TEST_F(HandoverTable, ThroughTheMainWindowProcedure)
{
    // The main window's procedure hands WM_COPYDATA to the application object.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = Instance();
    windowClass.lpszClassName = u"VOKRA20_Main";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND main = CreateWindowExW(0, u"VOKRA20_Main", u"", 0, 0, 0, 10, 10, nullptr, nullptr, Instance(), nullptr);
    ASSERT_NE(main, nullptr);
    // Creating the window is enough: its procedure has already stored the handle in g_app.
    EXPECT_EQ(g_app.mainWindow, main);
    const char16_t line[] = u"-p \"x\"";
    // sizeof counts bytes and includes the terminating NUL.
    COPYDATASTRUCT data{204, sizeof line, const_cast<char16_t *>(line)};
    EXPECT_EQ(SendMessageW(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
    EXPECT_EQ(g_app.commandCode, COMMAND_FIXED_PHOTO);
    MSG message;
    // The code is stored during the send, but WM_HANDOVER is posted, so it has to be fetched from
    // the queue and dispatched.
    ASSERT_TRUE(PeekMessageW(&message, main, WM_HANDOVER, WM_HANDOVER, PM_REMOVE));
    EXPECT_EQ(DispatchMessageW(&message), 0);
    DestroyWindow(main);
    // g_app outlives the test, so the dead window and the stored code must not reach the next one.
    g_app.mainWindow = nullptr;
    g_app.commandCode = -1;
}

} // namespace
} // namespace camdeck_test
