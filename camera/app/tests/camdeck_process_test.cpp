// The real program, started in a device as another process: one instance per
// device, the hand-over to the running one, the refused start on a low
// battery, and the exit save.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "camera/app/tests/app_test_support.h"
#include "handset/test/control.h"
#include "handset/test/programs.h"

namespace camdeck_test {
namespace {

const char16_t kCamdeck[] = u"\\Windows\\Camdeck.exe";
constexpr DWORD kExitWaitMs = 30000;

class ProgramTest : public DeviceTest {
protected:
    void SetUp() override
    {
        handset::test::ResetWindowSystem();
        DeviceTest::SetUp();
    }
    void TearDown() override
    {
        for (DWORD pid : started_) handset::test::KillProgram(pid);
        handset::test::ResetWindowSystem();
        DeviceTest::TearDown();
    }
    DWORD Start(const std::u16string &commandLine)
    {
        DWORD pid = 0;
        EXPECT_TRUE(handset::test::StartProgram(kCamdeck, commandLine, &pid));
        started_.push_back(pid);
        return pid;
    }
    // Serves this process's windows (the programs send to them, for
    // activation and hand-overs) until the program ends.
    int ExitStatus(DWORD pid)
    {
        int status = -1;
        for (DWORD waited = 0; waited < kExitWaitMs; waited += 10) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            if (handset::test::WaitForProgramExit(pid, 10, &status)) {
                std::erase(started_, pid);
                return status;
            }
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
    // Waits on the device until a window of the class stands (or the program ends).
    HWND WaitForWindow(const char16_t *className, DWORD pid)
    {
        for (int i = 0; i < 600; ++i) {
            if (HWND found = FindWindowW(className, nullptr)) return found;
            int status = 0;
            if (handset::test::WaitForProgramExit(pid, 50, &status)) {
                std::erase(started_, pid);
                ADD_FAILURE() << "the program ended with " << status;
                return nullptr;
            }
        }
        ADD_FAILURE() << "no window of class " << handset::text::ToUtf8(className);
        return nullptr;
    }
    int CountWindows(const char16_t *className)
    {
        int count = 0;
        for (const auto &window : handset::test::WindowTree())
            if (window.className == className && window.parent == nullptr) ++count;
        return count;
    }

    std::vector<DWORD> started_;
};

TEST_F(ProgramTest, ASecondStartHandsOverAndEnds)
{
    DWORD first = Start(u"");
    HWND main = WaitForWindow(u"VOKRA20_Main", first);
    ASSERT_NE(main, nullptr);
    // The service window comes right after the main one.
    ASSERT_NE(WaitForWindow(u"TESM_AGENT", first), nullptr);
    EXPECT_EQ(CountWindows(u"TESM_AGENT"), 1);

    // Another program in front: a second start without arguments brings the
    // first back.
    LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return DefWindowProcW(w, m, wp, lp);
    };
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"Elsewhere";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND other = CreateWindowExW(0, u"Elsewhere", u"", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(SetForegroundWindow(other));
    ASSERT_EQ(GetForegroundWindow(), other);

    EXPECT_EQ(ExitStatus(Start(u"")), 0);
    handset::test::WaitForFrontIdle();
    EXPECT_EQ(GetForegroundWindow(), main);

    // A second start with a switch hands it over and ends; the first runs on.
    EXPECT_EQ(ExitStatus(Start(u"/v")), 0);
    EXPECT_EQ(CountWindows(u"VOKRA20_Main"), 1);
    EXPECT_EQ(FindWindowW(u"VOKRA20_Main", nullptr), main);
    int status = 0;
    EXPECT_FALSE(handset::test::WaitForProgramExit(first, 0, &status));

    // Closing the main window ends it with 0, after the exit save.
    ASSERT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
    EXPECT_EQ(ExitStatus(first), 0);
    EXPECT_EQ(CountWindows(u"VOKRA20_Main"), 0);
    EXPECT_EQ(CountWindows(u"TESM_AGENT"), 0);
    std::vector<BYTE> record;
    ASSERT_TRUE(ReadBinary(HKEY_CURRENT_USER, std::u16string(kUserKey) + u"\\Preferences", u"Values", &record));
    EXPECT_EQ(record.size(), sizeof(PREFERENCES));
    std::u16string text;
    EXPECT_TRUE(ReadString(HKEY_CURRENT_USER, std::u16string(kUserKey) + u"\\Strings", u"Image Prefix", &text));
    EXPECT_EQ(text, u"IMAGE");
    EXPECT_TRUE(ReadString(HKEY_CURRENT_USER, std::u16string(kUserKey) + u"\\Strings", u"Video Prefix", &text));
    EXPECT_TRUE(ReadString(HKEY_CURRENT_USER, std::u16string(kUserKey) + u"\\Strings", u"Frame File", &text));
    EXPECT_EQ(text, u"<Built-in frame>");
}

TEST_F(ProgramTest, ALowBatteryRefusesTheStartOnceTheBoxIsAnswered)
{
    ASSERT_TRUE(handset::test::SetBattery(4, false));
    DWORD pid = Start(u"");
    std::vector<handset::test::MessageBoxRecord> boxes;
    int status = 0;
    for (int i = 0; i < 600 && boxes.empty(); ++i) {
        boxes = handset::test::OpenMessageBoxes();
        if (boxes.empty() && handset::test::WaitForProgramExit(pid, 50, &status)) break;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Camdeck");
    EXPECT_EQ(boxes[0].text.rfind(u"The camera cannot start.", 0), 0u);
    EXPECT_NE(boxes[0].text.find(u"The battery is too low"), std::u16string::npos);
    EXPECT_EQ(CountWindows(u"VOKRA20_Main"), 0);

    // The box is listed just before it comes to the front, and an answer
    // goes to the program in front: on a loaded machine the answer could
    // reach this process instead.
    ASSERT_NE(handset::test::WaitForForegroundWindow(u"Dialog", 30000), nullptr);
    ASSERT_TRUE(handset::test::AnswerMessageBox(handset::test::BoxAnswer::First));
    EXPECT_EQ(ExitStatus(pid), 0);
    (void)status;
    EXPECT_EQ(CountWindows(u"VOKRA20_Main"), 0);
    // Nothing was saved: the settings were never loaded.
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, std::u16string(kUserKey) + u"\\Preferences", u"Values"));
}

// ---- The task manager -----------------------------------------------------------

// The program runs from a folder of its own; the task manager is looked for
// there, then in "\Windows". The stand-in task manager writes the path it
// was started at into a file of the device.
struct TaskManagerRow {
    const char *name;
    bool inProgramFolder;
    const char *startedAt;
};

class TaskManagerTable : public ProgramTest, public testing::WithParamInterface<TaskManagerRow> {};

TEST_P(TaskManagerTable, StartsFromTheProgramsFolderElseFromWindows)
{
    const TaskManagerRow &row = GetParam();
    std::string camdeckHost;
    ASSERT_TRUE(handset::test::ProgramHostFile(kCamdeck, &camdeckHost));
    ASSERT_TRUE(MakeFolder(u"\\Program Files"));
    ASSERT_TRUE(MakeFolder(u"\\Program Files\\Camdeck"));
    ASSERT_TRUE(handset::test::RegisterProgram(u"\\Program Files\\Camdeck\\Camdeck.exe", camdeckHost));
    std::string script = Root() + "/task-manager.sh";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s' \"$HANDSET_PROGRAM\" > \"$HANDSET_ROOT/My Documents/started.txt\"\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ASSERT_TRUE(handset::test::RegisterProgram(u"\\Windows\\Yx_Task_Manager.exe", script));
    if (row.inProgramFolder) {
        ASSERT_TRUE(handset::test::RegisterProgram(u"\\Program Files\\Camdeck\\Yx_Task_Manager.exe", script));
    }

    DWORD pid = 0;
    ASSERT_TRUE(handset::test::StartProgram(u"\\Program Files\\Camdeck\\Camdeck.exe", u"", &pid));
    started_.push_back(pid);
    HWND main = WaitForWindow(u"VOKRA20_Main", pid);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(PostMessageW(main, 1329, 0, 0));
    std::string marker = HostPath(u"\\My Documents") + "/started.txt";
    std::string startedAt;
    for (int i = 0; i < 1000 && startedAt.empty(); ++i) {
        std::ifstream in(marker);
        std::getline(in, startedAt);
        if (startedAt.empty()) handset::test::WaitForProgramExit(pid, 10);
    }
    EXPECT_EQ(startedAt, row.startedAt);
    EXPECT_TRUE(handset::test::OpenMessageBoxes().empty());
    ASSERT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
    EXPECT_EQ(ExitStatus(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TaskManagerTable,
    testing::Values(TaskManagerRow{"InTheProgramsFolder", true, "\\Program Files\\Camdeck\\Yx_Task_Manager.exe"},
                    TaskManagerRow{"OnlyInWindows", false, "\\Windows\\Yx_Task_Manager.exe"}),
    [](const testing::TestParamInfo<TaskManagerRow> &info) { return std::string(info.param.name); });

// ---- Against a stand-in for the running instance ------------------------------

struct Received {
    ULONG_PTR dwData = 0;
    DWORD cbData = 0;
    std::vector<BYTE> bytes;
    int count = 0;
};
Received g_received;

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        g_received.dwData = data->dwData;
        g_received.cbData = data->cbData;
        const BYTE *bytes = static_cast<const BYTE *>(data->lpData);
        g_received.bytes.assign(bytes, bytes + data->cbData);
        ++g_received.count;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct PayloadRow {
    const char *name;
    std::u16string commandLine;
    bool window;
    int copies;
    ULONG_PTR dwData;
    std::u16string text;
};

class HandoverPayloadTable : public ProgramTest, public testing::WithParamInterface<PayloadRow> {};

TEST_P(HandoverPayloadTable, IsTheCodeAndTheArgumentWithItsNul)
{
    const PayloadRow &row = GetParam();
    g_received = Received{};
    // This process holds the instance mutex, as a running camera would.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"_VOKRA_MUTEX_");
    ASSERT_NE(mutex, nullptr);
    HWND standIn = nullptr;
    if (row.window) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = StandInProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = u"VOKRA20_Main";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        standIn = CreateWindowExW(0, u"VOKRA20_Main", u"", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(standIn, nullptr);
    }
    EXPECT_EQ(ExitStatus(Start(row.commandLine)), 0);
    EXPECT_EQ(CountWindows(u"TESM_AGENT"), 0);
    ASSERT_EQ(g_received.count, row.copies);
    if (row.copies == 1) {
        EXPECT_EQ(g_received.dwData, row.dwData);
        std::u16string withNul = row.text + u'\0';
        EXPECT_EQ(g_received.cbData, withNul.size() * 2);
        std::vector<BYTE> expected(withNul.size() * 2);
        std::memcpy(expected.data(), withNul.data(), expected.size());
        EXPECT_EQ(g_received.bytes, expected);
    }
    CloseHandle(mutex);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HandoverPayloadTable,
    testing::Values(PayloadRow{"VideoWithQuotedArgument", u"/v \"x y\"", true, 1, 1, u"x y"},
                    PayloadRow{"RemoteShutter", u"-c", true, 1, 255, u""},
                    PayloadRow{"NoSwitch", u"picture.jpg", true, 1, 0, u"picture.jpg"},
                    // Nothing asked: the window is only brought forward.
                    PayloadRow{"NothingAsked", u"", true, 0, 0, u""},
                    // No window to hand over to: the start ends silently.
                    PayloadRow{"NoWindow", u"/v", false, 0, 0, u""}),
    [](const testing::TestParamInfo<PayloadRow> &info) { return std::string(info.param.name); });

} // namespace
} // namespace camdeck_test
