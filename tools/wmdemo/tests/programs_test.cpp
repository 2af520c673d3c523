// Two programs on one device: the second, started with CreateProcessW,
// finds this program's window, sends it WM_COPYDATA, opens the mutex this one
// holds, brings it to front and waits for it to go. And a program that dies
// takes its windows with it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/device.h"
#include "handset/test/programs.h"
#include "platform/ipc/channel_wire.h"
#include "platform/ipc/program_channel.h"

namespace {

// Plays the first program inside the test process and records what reaches its window. TargetProc
// writes what it sees to the global g_received, and its return values travel back to the sender,
// which repeats them in a text report. Sends from outside are handled only while this thread
// serves messages, so the tests pump a loop until a report or an end signal arrives and check the
// record afterwards. SetUp clears the record, since it outlives a single test.
struct Received {
    ULONG_PTR dwData = 0;
    DWORD cbData = 0;
    std::string bytes;
    bool nullForEmpty = false;
    bool zerosAfter = false;
    std::string report;
    bool sawHuge = false;
    int paints = 0;
    int paintsWhenAsked = -1;
    std::vector<std::pair<UINT, WPARAM>> activation;
};
Received g_received;

// The dwData value picks the case: 2 carries the peer's report, 9 marks data that must not get
// here, 8 is the empty send, and other values are taken as the payload to check. The branches
// return different results so that the sender can tell which one answered.
LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        if (data->dwData == 2) {
            g_received.report.assign(static_cast<const char *>(data->lpData), data->cbData);
            return 1;
        }
        if (data->dwData == 9) {
            g_received.sawHuge = true;
            return 9;
        }
        if (data->dwData == 8) {
            g_received.nullForEmpty = data->cbData == 0 && data->lpData == nullptr;
            return 2;
        }
        g_received.dwData = data->dwData;
        g_received.cbData = data->cbData;
        const auto *bytes = static_cast<const BYTE *>(data->lpData);
        g_received.bytes.assign(reinterpret_cast<const char *>(bytes), data->cbData);
        // The two bytes looked at here lie just past the cbData bytes and are not part of the
        // count; the test expects the delivered copy to be followed by zeros.
        g_received.zerosAfter = bytes[data->cbData] == 0 && bytes[data->cbData + 1] == 0;
        LRESULT sum = 0;
        // Adding BYTE values keeps 0xFF at 255. Read as signed char it would count as -1, and the
        // test's payload would give 415 instead of 671.
        for (DWORD i = 0; i < data->cbData; ++i) sum += bytes[i];
        return sum;
    }
    // Only counted here: the message goes on to DefWindowProcW, which validates the window.
    // Without that, WM_PAINT would keep coming back.
    if (message == WM_PAINT) g_received.paints++;
    if (message == WM_USER + 5) {
        // Freezes the count at the moment the peer asks, so paints that come later cannot make the
        // check pass. The initial -1 means it never asked.
        g_received.paintsWhenAsked = g_received.paints;
        return 0;
    }
    // The low word holds the activation state; for WM_ACTIVATE the high word tells whether the
    // window is minimized and would disturb the comparison.
    if (message == WM_NCACTIVATE || message == WM_ACTIVATE)
        g_received.activation.emplace_back(message, LOWORD(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

class ProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = handset::test::MakeTemporaryDevice();
        handset::test::ResetWindowSystem();
        // Must come before a test creates its window, because creation already sends activation
        // messages that the first test expects in the record.
        g_received = Received{};
        std::string error;
        ASSERT_TRUE(handset::test::RegisterProgram(u"\\Windows\\wmpeer.exe", WMPEER_PROGRAM, &error)) << error;
        WNDCLASSW c{};
        c.lpfnWndProc = TargetProc;
        c.lpszClassName = u"WmPeerTarget";
        ASSERT_TRUE(RegisterClassW(&c));
    }
    void TearDown() override
    {
        // The windows go first, while the device directory they were made on still exists.
        handset::test::ResetWindowSystem();
        handset::test::RemoveTemporaryDevice(root_);
    }
    std::string root_;
};

TEST_F(ProgramsTest, TheSecondProgramFindsSendsToAndBringsForwardTheFirst)
{
    HWND target = CreateWindowExW(0, u"WmPeerTarget", u"first", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(target);
    // FALSE leaves the mutex unowned. The open handle alone keeps the name in existence for the
    // peer to find, so it is closed only at the end.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"WmPeerMutex");
    ASSERT_TRUE(mutex);

    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(u"\\Windows\\wmpeer.exe", const_cast<LPWSTR>(u"second"), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, nullptr, &process));
    // Serve the second program's sends until its report arrives.
    HWND peer = handset::test::WaitForWindow(u"WmPeer");
    ASSERT_TRUE(peer);
    DWORD start = GetTickCount();
    // The unsigned difference stays right even if the tick count wraps during the wait. The report
    // ends the loop because it contains the results of the earlier sends, so those are recorded by
    // then.
    while (g_received.report.empty() && GetTickCount() - start < 10000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        handset::test::WaitForWindowGone(peer, 2);
    }
    ASSERT_FALSE(g_received.report.empty());

    EXPECT_EQ(g_received.dwData, 7u);
    EXPECT_EQ(g_received.cbData, 6u);
    // The length is given because the payload has a zero byte inside; without it the string would
    // stop at "abc".
    EXPECT_EQ(g_received.bytes, std::string("abc\0\xFFz", 6));
    EXPECT_TRUE(g_received.zerosAfter);
    EXPECT_TRUE(g_received.nullForEmpty);
    int sum = 'a' + 'b' + 'c' + 0xFF + 'z';
    // The sum is 97 + 98 + 99 + 255 + 122 = 671, with the inner zero adding nothing. The space
    // after the number keeps a longer one, such as 6710, from matching.
    EXPECT_NE(g_received.report.find("result=" + std::to_string(sum) + " "), std::string::npos) << g_received.report;
    EXPECT_NE(g_received.report.find("empty=2 "), std::string::npos) << g_received.report;
    EXPECT_NE(g_received.report.find("big=0/87 "), std::string::npos) << g_received.report;
    EXPECT_FALSE(g_received.sawHuge);
    EXPECT_NE(g_received.report.find("mutex=183 "), std::string::npos) << g_received.report;
    EXPECT_NE(g_received.report.find("deactivated=1"), std::string::npos) << g_received.report;
    EXPECT_NE(g_received.report.find("foreground=1"), std::string::npos) << g_received.report;
    EXPECT_EQ(GetForegroundWindow(), target);
    // UpdateWindow from the other program painted here before it returned.
    EXPECT_GE(g_received.paintsWhenAsked, 2);
    // GetModuleFileNameW of this program's process handle, and the second's own started-as path.
    EXPECT_NE(g_received.report.find("first=\\Windows\\wmdemo_programs_test.exe"), std::string::npos)
        << g_received.report;
    EXPECT_NE(g_received.report.find("own=\\Windows\\wmpeer.exe"), std::string::npos) << g_received.report;
    // This side: deactivated when the second came up, activated again by it.
    std::vector<std::pair<UINT, WPARAM>> expected{{WM_NCACTIVATE, TRUE},     {WM_ACTIVATE, WA_ACTIVE},
                                                  {WM_NCACTIVATE, FALSE},    {WM_ACTIVATE, WA_INACTIVE},
                                                  {WM_NCACTIVATE, TRUE},     {WM_ACTIVATE, WA_ACTIVE}};
    // The whole sequence is compared, so an extra or swapped activation message fails as well as a
    // lost one.
    EXPECT_EQ(g_received.activation, expected);

    // The second sees the first's window go.
    DestroyWindow(target);
    // The peer waits for the target window to go, so waiting for its exit before DestroyWindow
    // would run into the timeout. Starting at -1 keeps an unset status from passing as 0.
    int status = -1;
    EXPECT_TRUE(handset::test::WaitForProgramExit(process.dwProcessId, 10000, &status));
    EXPECT_EQ(status, 0);
    auto starts = handset::test::ProcessStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].path, u"\\Windows\\wmpeer.exe");
    EXPECT_EQ(starts[0].commandLine, u"second");
    EXPECT_TRUE(starts[0].started);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(mutex);
}

// A peer that writes its own request past the WM_COPYDATA bound is refused
// by this side too; the window never sees the data.
TEST_F(ProgramsTest, AnOversizedCopyDataRequestIsRefusedByTheReceiver)
{
    HWND target = CreateWindowExW(0, u"WmPeerTarget", u"first", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(target);
    std::string socketPath;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root_))
        if (entry.path().extension() == ".sock") socketPath = entry.path().string();
    ASSERT_FALSE(socketPath.empty());

    using namespace handset::ipc;
    // Taken here because inside the lambda the call would return the peer thread's id, and the
    // closing message would miss this thread's queue.
    const DWORD thisThread = GetCurrentThreadId();
    std::atomic<int> status{-1};
    // The client writes to the socket directly, so no sending-side size check stands in the way.
    // It has its own thread because this one must go on serving messages while the request is
    // pending.
    std::thread peer([&] {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        RequestHeader h{};
        h.magic = kWireMagic;
        h.kind = static_cast<std::uint32_t>(RequestKind::CopyData);
        h.target = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(target));
        h.message = WM_COPYDATA;
        h.extra = 9;
        // One byte over the limit, the smallest size that has to be refused. The 9 above is the
        // value on which TargetProc sets sawHuge.
        h.payloadBytes = kMaxCopyData + 1;
        std::string payload(h.payloadBytes, 'x');
        ReplyHeader reply{};
        // The steps stop at the first failure and leave status at -1, so a broken connection is
        // not taken for a refusal. MSG_NOSIGNAL turns a closed socket into an error instead of a
        // SIGPIPE that would end the test program.
        if (socketPath.size() < sizeof address.sun_path &&
            connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
            send(fd, &h, sizeof h, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof h) &&
            send(fd, payload.data(), payload.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(payload.size()) &&
            recv(fd, &reply, sizeof reply, MSG_WAITALL) == static_cast<ssize_t>(sizeof reply))
            status = static_cast<int>(reply.status);
        close(fd);
        // Posted whether or not the exchange worked, since the loop below would otherwise wait
        // forever.
        PostThreadMessageW(thisThread, WM_USER + 9, 0, 0);
    });
    // Serve whatever arrives until the peer is done.
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_USER + 9) DispatchMessageW(&msg);
    peer.join();
    EXPECT_EQ(status.load(), static_cast<int>(kStatusRefused));
    EXPECT_FALSE(g_received.sawHuge);
    DestroyWindow(target);
}

TEST_F(ProgramsTest, AnUnregisteredProgramDoesNotStartAndIsRecorded)
{
    PROCESS_INFORMATION process{};
    EXPECT_FALSE(CreateProcessW(u"\\Windows\\nothing.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &process));
    // Read straight after the failed call, before another call can replace the thread's last
    // error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    auto starts = handset::test::ProcessStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_FALSE(starts[0].started);
    EXPECT_EQ(starts[0].error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProgramsTest, AProgramThatDiesTakesItsWindowsAndLeavesTheRestWorking)
{
    HWND mine = CreateWindowExW(0, u"WmPeerTarget", u"first", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    DWORD pid = 0;
    ASSERT_TRUE(handset::test::StartProgram(u"\\Windows\\wmpeer.exe", u"linger", &pid));
    HWND peer = handset::test::WaitForWindow(u"WmPeer");
    ASSERT_TRUE(peer);
    EXPECT_TRUE(IsWindow(peer));
    DWORD owner = 0;
    GetWindowThreadProcessId(peer, &owner);
    // The process id comes back through the pointer, while the return value is the thread's id.
    // The match ties the window to the program that is about to be killed.
    EXPECT_EQ(owner, pid);
    WCHAR text[16];
    EXPECT_EQ(GetWindowTextW(peer, text, 16), 4);
    handset::test::KillProgram(pid);
    // The exit is awaited first, because the kill alone does not mean that the process has ended
    // when the window checks run.
    EXPECT_TRUE(handset::test::WaitForProgramExit(pid, 10000));
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_EQ(FindWindowW(u"WmPeer", nullptr), nullptr);
    // A send to the dead program's window has to return 0 rather than wait for an answer that
    // cannot come.
    EXPECT_EQ(SendMessageW(peer, WM_USER, 0, 0), 0);
    // This program goes on as before.
    EXPECT_TRUE(IsWindow(mine));
    EXPECT_TRUE(SetForegroundWindow(mine));
    EXPECT_EQ(GetForegroundWindow(), mine);
}

} // namespace
