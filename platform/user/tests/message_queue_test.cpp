// Posting, retrieving and sending messages.
#include <atomic>
#include <thread>

#include "handset/test/clock.h"
#include "window_test_support.h"

namespace {

using namespace wmtest;
using handset::test::VirtualClock;

class MessageQueueTest : public WindowTest {};

// Thread entry that hands the result of its send back as the exit code, where the test can read
// it.
DWORD WINAPI SendUser9(LPVOID window)
{
    return static_cast<DWORD>(SendMessageW(static_cast<HWND>(window), WM_USER + 9, 0, 0));
}

TEST_F(MessageQueueTest, RetrievalFollowsTheQueueOrder)
{
    VirtualClock clock;
    HWND w = Make(WS_VISIBLE);
    ASSERT_TRUE(w);
    Pump();
    // Clearing matters for the later look at the first event, which must be the sent message and
    // not one from the window's creation.
    Journal::Get().Clear();
    // Queue one of each kind, in the opposite of the retrieval order.
    ASSERT_TRUE(SetTimer(w, 7, 10, nullptr));
    // Going 20 ms forward passes the timer's 10 ms period, so the timer is due before the first
    // retrieval.
    ASSERT_TRUE(handset::test::AdvanceClock(20));
    InvalidateRect(w, nullptr, FALSE);
    // Posted before the key and the two private messages but retrieved after them, since a quit is
    // held back until posted messages and input are gone.
    PostQuitMessage(3);
    handset::test::KeyDown(VK_F1);
    PostMessageW(w, WM_USER + 1, 0, 0);
    PostMessageW(w, WM_USER + 2, 0, 0);
    Journal::Get().On(w, WM_USER + 9, [](HWND, UINT, WPARAM, LPARAM) { return LRESULT(99); });
    HANDLE sender = CreateThread(nullptr, 0, SendUser9, w, 0, nullptr);
    ASSERT_TRUE(handset::test::SettleThreads());  // the sender waits in its send

    std::vector<UINT> got;
    MSG msg;
    // Six messages are expected. The seventh turn should find nothing, and the bound keeps the
    // test from running forever if a message keeps coming back.
    for (int i = 0; i < 7 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        got.push_back(msg.message);
        // WM_PAINT is made anew as long as the window has an invalid region, so without validation
        // it would hide the timer below it.
        if (msg.message == WM_PAINT) ValidateRect(w, nullptr);
        if (msg.message == WM_TIMER) KillTimer(w, 7);
    }
    // The send ran inside the first look at the queue, before anything was returned.
    ASSERT_EQ(Journal::Get().Events().front().message, static_cast<UINT>(WM_USER + 9));
    std::vector<UINT> expected{WM_USER + 1, WM_USER + 2, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER};
    EXPECT_EQ(got, expected);
    DWORD result = 0;
    // The exit code is final only once the thread has ended; before that it would read as still
    // active.
    WaitForSingleObject(sender, INFINITE);
    GetExitCodeThread(sender, &result);
    EXPECT_EQ(result, 99u);
    CloseHandle(sender);
}

struct RangeCase {
    UINT min, max;
    UINT expected;  // 0: nothing
};

class RangedPeekTest : public MessageQueueTest, public ::testing::WithParamInterface<RangeCase> {};

// WM_USER + 1 is posted first, so a narrower range has to reach past it and a peek without a range
// must take it.
TEST_P(RangedPeekTest, TakesTheFirstMessageInsideTheInclusiveRange)
{
    HWND w = Make(0);
    for (UINT m : {UINT(WM_USER + 1), UINT(WM_COMMAND), UINT(WM_KEYDOWN), UINT(WM_CHAR), UINT(WM_HOTKEY),
                   UINT(WM_MOUSEMOVE), UINT(1327)})
        PostMessageW(w, m, 0, 0);
    MSG msg{};
    RangeCase c = GetParam();
    BOOL found = PeekMessageW(&msg, w, c.min, c.max, PM_REMOVE);
    EXPECT_EQ(found != FALSE, c.expected != 0);
    if (c.expected) {
        EXPECT_EQ(msg.message, c.expected);
    }
    // What was outside the range stays, in order.
    if (c.expected != WM_USER + 1) {
        ASSERT_TRUE(PeekMessageW(&msg, w, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    }
}

// A range of 0 to 0 means no filter. The range from WM_KEYFIRST to 0x108 holds both WM_KEYDOWN and
// WM_CHAR and gives the one posted first. The last row matches none of the messages.
INSTANTIATE_TEST_SUITE_P(Ranges, RangedPeekTest,
                         ::testing::Values(RangeCase{0, 0, WM_USER + 1}, RangeCase{WM_KEYFIRST, 0x108, WM_KEYDOWN},
                                           RangeCase{WM_CHAR, WM_CHAR, WM_CHAR},
                                           RangeCase{WM_MOUSEFIRST, 0x20A, WM_MOUSEMOVE},
                                           RangeCase{WM_HOTKEY, WM_HOTKEY, WM_HOTKEY},
                                           RangeCase{WM_COMMAND, WM_COMMAND, WM_COMMAND}, RangeCase{1327, 1327, 1327},
                                           RangeCase{1524, 1525, 0}));

TEST_F(MessageQueueTest, AFlushOfKeyMessagesLeavesTheQuitForTheLoop)
{
    HWND w = Make(0);
    PostMessageW(w, WM_KEYDOWN, VK_LEFT, 0);
    PostQuitMessage(5);
    MSG msg;
    // The filter has to keep WM_QUIT out. If this loop took it, the GetMessageW below would wait
    // for a message that never comes.
    while (PeekMessageW(&msg, w, WM_KEYFIRST, 0x108, PM_REMOVE)) {
    }
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(MessageQueueTest, GetMessageOfABadWindowGivesMinusOne)
{
    HWND w = Make(0);
    DestroyWindow(w);
    MSG msg;
    // The result is -1 and not 0, so a loop that only tests for nonzero would go on after this
    // error.
    EXPECT_EQ(GetMessageW(&msg, w, 0, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MessageQueueTest, SendToOwnWindowIsReentrant)
{
    HWND w = Make(0);
    std::vector<int> trail;
    Journal::Get().On(w, WM_USER, [&](HWND h, UINT, WPARAM depth, LPARAM) {
        trail.push_back(static_cast<int>(depth));
        // Each level sends to the same window before it returns. Depth 3 gives 100 + 1 = 101, and
        // depths 2, 1 and 0 add one each, which makes 104.
        LRESULT inner = depth < 3 ? SendMessageW(h, WM_USER, depth + 1, 0) : 100;
        trail.push_back(-static_cast<int>(depth));
        return inner + 1;
    });
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 104);
    // Entries are written on the way in and negated ones on the way out. The last is -0, which is
    // plain 0.
    EXPECT_EQ(trail, (std::vector<int>{0, 1, 2, 3, -3, -2, -1, 0}));
}

// A thread with a window of its own that runs a message loop until WM_QUIT.
class WindowThread {
public:
    // Returns only once the new thread has made its window, so Window and Thread can be used at
    // once. The handle is stored before the flag that the constructor waits for.
    WindowThread()
    {
        thread_ = std::thread([this] {
            window_.store(Make(0));
            ready_.store(true);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        });
        while (!ready_.load()) std::this_thread::yield();
    }
    ~WindowThread()
    {
        // WM_QUIT ends the loop, without which the join would wait forever. The thread id is
        // looked up from the window, so the window must still exist here.
        PostThreadMessageW(Thread(), WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND Window() const { return window_.load(); }
    DWORD Thread() const { return GetWindowThreadProcessId(window_.load(), nullptr); }

private:
    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> ready_{false};
    std::thread thread_;
};

// Both threads wait on each other here: the receiver sends back while the first send is still
// open. It would deadlock if a waiting sender did not serve sends to its own windows.
TEST_F(MessageQueueTest, SendToAnotherThreadRunsThereAndTheSenderServesSendsToItself)
{
    HWND mine = Make(0);
    WindowThread other;
    Journal::Get().On(mine, WM_USER + 2, [](HWND, UINT, WPARAM w, LPARAM) { return LRESULT(w * 10); });
    // The receiver calls back into the waiting sender's window.
    Journal::Get().On(other.Window(), WM_USER + 1, [mine](HWND, UINT, WPARAM w, LPARAM) {
        return SendMessageW(mine, WM_USER + 2, w, 0) + 1;
    });
    // The 4 goes to the receiver, comes back to mine as 4 * 10 = 40, and the receiver adds 1.
    EXPECT_EQ(SendMessageW(other.Window(), WM_USER + 1, 4, 0), 41);
    DWORD receiverThread = 0, callbackThread = 0;
    for (const Event &e : Journal::Get().Events()) {
        if (e.message == WM_USER + 1) receiverThread = e.thread;
        if (e.message == WM_USER + 2) callbackThread = e.thread;
    }
    EXPECT_EQ(receiverThread, other.Thread());
    EXPECT_EQ(callbackThread, GetCurrentThreadId());
}

TEST_F(MessageQueueTest, SendToAnInvalidReceiverGivesZero)
{
    HWND w = Make(0);
    // The handler would answer 5, so a result of 0 shows that it was not run for the destroyed
    // window.
    Journal::Get().On(w, WM_USER, [](HWND, UINT, WPARAM, LPARAM) { return LRESULT(5); });
    DestroyWindow(w);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// Filled by the collecting thread and read by the test after that thread has ended.
struct ThreadPost {
    std::atomic<WPARAM> first{0};
    std::atomic<int> beforeQuit{0};
};

DWORD WINAPI CollectUntilQuit(LPVOID parameter)
{
    auto *post = static_cast<ThreadPost *>(parameter);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // fetch_add returns the count before the addition, so only the first message finds 0 and
        // leaves its wParam.
        if (post->beforeQuit.fetch_add(1) == 0) post->first.store(msg.wParam);
    }
    return 0;
}

TEST_F(MessageQueueTest, PostThreadMessageReachesAThreadThatNeverAskedForAMessage)
{
    ThreadPost post;
    DWORD id = 0;
    // Created suspended, the thread has not run a line when the messages are posted, so its queue
    // has to exist without its help.
    HANDLE thread = CreateThread(nullptr, 0, CollectUntilQuit, &post, CREATE_SUSPENDED, &id);
    ASSERT_TRUE(thread);
    // Pointer-sized wParam, and WM_QUIT as an ordinary message in order.
    WPARAM wide = static_cast<WPARAM>(0x123456789ABCull);
    EXPECT_TRUE(PostThreadMessageW(id, WM_USER + 1, wide, 0));
    EXPECT_TRUE(PostThreadMessageW(id, WM_USER + 2, 0, 0));
    EXPECT_TRUE(PostThreadMessageW(id, WM_QUIT, 0, 0));
    // Posted behind WM_QUIT, so the loop ends before reaching it and the count stays at 2.
    EXPECT_TRUE(PostThreadMessageW(id, WM_USER + 3, 0, 0));
    ResumeThread(thread);
    // post lives on this stack and the thread writes to it, so the test must not leave before the
    // thread has ended.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(post.first.load(), wide);
    EXPECT_EQ(post.beforeQuit.load(), 2);
}

// WM_COPYDATA passes a pointer that is good only during a send, so posting it is refused with an
// error of its own.
TEST_F(MessageQueueTest, CopyDataCannotBePosted)
{
    HWND w = Make(0);
    EXPECT_FALSE(PostMessageW(w, WM_COPYDATA, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
}

TEST_F(MessageQueueTest, TranslateMessageGivesCharactersForTheKeypad)
{
    struct Row {
        UINT key;
        WPARAM character;  // 0: none
    };
    const Row rows[] = {{'5', '5'}, {VK_F8, '*'}, {VK_F9, '#'}, {VK_RETURN, 13}, {VK_ESCAPE, 27}, {VK_LEFT, 0},
                        {VK_F1, 0}};
    HWND w = Make(0);
    for (const Row &r : rows) {
        MSG key{w, WM_KEYDOWN, r.key, 1, 0, {}};
        // The return value tells whether a character was made: true for '5', false for the left
        // arrow and F1.
        EXPECT_EQ(TranslateMessage(&key) != FALSE, r.character != 0) << r.key;
        MSG msg;
        // Taking the character out also leaves the queue empty for the next row.
        bool got = PeekMessageW(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE);
        EXPECT_EQ(got, r.character != 0) << r.key;
        if (got) {
            EXPECT_EQ(msg.wParam, r.character);
        }
    }
}

} // namespace
