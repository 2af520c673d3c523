// Focus, activation and the foreground; message boxes and their modal loop;
// keys on their way to the focus window.
#include <thread>

#include "handset/test/clock.h"
#include "window_test_support.h"

namespace {

using namespace wmtest;
using handset::test::BoxAnswer;

// Boils the journal down to the activation messages, so a test can compare a whole change of
// activation, order included, with one expected list.
class ActivationTest : public WindowTest {
protected:
    const std::vector<UINT> kActivation{WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS};

    // (window, message, wParam) of the activation messages in order.
    std::vector<std::tuple<HWND, UINT, WPARAM>> Activation()
    {
        // The journal's order is kept. The wParam of the two focus messages is a handle to the
        // other window, so it is replaced by 0. For the others the low word is enough: WM_ACTIVATE
        // keeps its minimized flag in the high word.
        std::vector<std::tuple<HWND, UINT, WPARAM>> out;
        for (const Event &e : Journal::Get().Events())
            for (UINT k : kActivation)
                if (e.message == k)
                    out.emplace_back(e.window, e.message,
                                     e.message == WM_SETFOCUS || e.message == WM_KILLFOCUS ? 0 : LOWORD(e.wParam));
        return out;
    }
};

using Step = std::tuple<HWND, UINT, WPARAM>;

TEST_F(ActivationTest, TheNewForegroundIsRecordedBeforeTheOldWindowHearsOfIt)
{
    HWND a = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"a");
    HWND b = Make(0, nullptr, RECT{0, 20, 176, 200}, u"b");
    // b is made hidden and shown without activation, so a stays in front and the switch below is a
    // real one.
    ShowWindow(b, SW_SHOWNA);
    EXPECT_EQ(GetForegroundWindow(), a);
    Journal::Get().Clear();
    HWND seenInside = nullptr;
    // The handler looks at the foreground in the middle of the switch, while a is being told that
    // it loses activation. It must already find b there. DefWindowProcW still gets the message, so
    // the usual handling goes on.
    Journal::Get().On(a, WM_ACTIVATE, [&](HWND h, UINT m, WPARAM w, LPARAM l) {
        seenInside = GetForegroundWindow();
        return DefWindowProcW(h, m, w, l);
    });
    EXPECT_TRUE(SetForegroundWindow(b));
    EXPECT_EQ(seenInside, b);
    // The old window hears all three of its messages before the new one hears its first.
    std::vector<Step> expected{{a, WM_NCACTIVATE, FALSE}, {a, WM_ACTIVATE, WA_INACTIVE}, {a, WM_KILLFOCUS, 0},
                               {b, WM_NCACTIVATE, TRUE},  {b, WM_ACTIVATE, WA_ACTIVE},   {b, WM_SETFOCUS, 0}};
    EXPECT_EQ(Activation(), expected);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
}

// A set bit 0 in the handle asks for the owner's last active popup instead of the owner itself.
// The rows give popup for a set bit, owner for a clear bit, and owner again for a set bit when the
// popup is disabled and so cannot be activated.
TEST_F(ActivationTest, TheLowBitBringsTheLastActiveOwnedWindowToFront)
{
    struct Row {
        bool lowBit;
        bool popupEnabled;
        const char *expected;  // "popup" or "owner"
    };
    const Row rows[] = {{true, true, "popup"}, {false, true, "owner"}, {true, false, "owner"}};
    for (const Row &row : rows) {
        // Each row starts afresh, so the windows and the foreground left by the row before cannot
        // decide this one.
        handset::test::ResetWindowSystem();
        Journal::Get().Clear();
        RegisterRecordingClass();
        HWND owner = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"owner");
        HWND popup = Make(WS_POPUP | WS_VISIBLE, owner, RECT{0, 40, 176, 120}, u"popup");
        HWND other = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"other");
        EnableWindow(popup, row.popupEnabled);
        // The window made last must be in front here, or the checks below could pass without
        // SetForegroundWindow doing anything.
        ASSERT_EQ(GetForegroundWindow(), other);
        // This relies on window handles having bit 0 clear, so that the bit can carry the request.
        auto value = reinterpret_cast<UINT_PTR>(owner) | (row.lowBit ? 1u : 0u);
        EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(value)));
        HWND want = std::string(row.expected) == "popup" ? popup : owner;
        EXPECT_EQ(GetForegroundWindow(), want) << row.lowBit << row.popupEnabled;
        // Either way the owner group is on top, the owned window above its owner.
        EXPECT_EQ(GetWindow(other, GW_HWNDFIRST), popup);
        EXPECT_EQ(GetWindow(popup, GW_HWNDNEXT), owner);
    }
}

struct BoxActivationCase {
    const char *name;
    bool withOwner;
};

class BoxActivationTest : public ActivationTest, public ::testing::WithParamInterface<BoxActivationCase> {};

// Runs once with an owner and once without. Both give the same six activation steps for main; they
// differ only in whether main is disabled while the box is up.
TEST_P(BoxActivationTest, ABoxDeactivatesTheActiveWindowAndGivesActivationBack)
{
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"main");
    // The messages of main's creation are run before the journal is cleared, so only those caused
    // by the box are compared.
    Pump();
    Journal::Get().Clear();
    handset::test::HookMessageBoxes();
    HWND boxSeen = nullptr;
    WCHAR cls[16] = {};
    bool ownerEnabledMeanwhile = true;
    // The responder runs inside MessageBoxW while the box is on the screen, the only time its
    // window can be looked at. Its nonzero result becomes the answer.
    handset::test::SetMessageBoxResponder([&](const handset::test::MessageBoxRecord &) {
        boxSeen = GetForegroundWindow();
        GetClassNameW(boxSeen, cls, 16);
        ownerEnabledMeanwhile = IsWindowEnabled(main) != FALSE;
        return IDOK;
    });
    int answer = MessageBoxW(GetParam().withOwner ? main : nullptr, u"Saved.", u"Camera", MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(answer, IDOK);
    ASSERT_TRUE(boxSeen);
    EXPECT_EQ(std::u16string(cls), u"Dialog");
    // Only an owner is disabled: false is expected with an owner, true without one.
    EXPECT_EQ(ownerEnabledMeanwhile, !GetParam().withOwner);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetForegroundWindow(), main);
    std::vector<Step> expected{{main, WM_NCACTIVATE, FALSE}, {main, WM_ACTIVATE, WA_INACTIVE},
                               {main, WM_KILLFOCUS, 0},      {main, WM_NCACTIVATE, TRUE},
                               {main, WM_ACTIVATE, WA_ACTIVE}, {main, WM_SETFOCUS, 0}};
    // The box's own activation is not in the list, since its window is of class Dialog and not of
    // the recording class.
    EXPECT_EQ(Activation(), expected);
    auto boxes = handset::test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Camera");
    EXPECT_EQ(boxes[0].answer, IDOK);
    // The handle noted by the responder must be dead once MessageBoxW has returned.
    EXPECT_FALSE(IsWindow(boxSeen));
}

INSTANTIATE_TEST_SUITE_P(Owners, BoxActivationTest,
                         ::testing::Values(BoxActivationCase{"WithOwner", true}, BoxActivationCase{"WithoutOwner", false}),
                         [](const auto &info) { return info.param.name; });

struct BoxKeyCase {
    UINT type;
    UINT key;
    int answer;
};

class BoxKeyTest : public ActivationTest, public ::testing::WithParamInterface<BoxKeyCase> {};

// Here the responder only presses a key and returns 0, which leaves the box open. The answer must
// then come from the box's own handling of that key.
TEST_P(BoxKeyTest, SoftKeysActionAndBackGiveTheAnswers)
{
    Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"main");
    handset::test::HookMessageBoxes();
    UINT key = GetParam().key;
    handset::test::SetMessageBoxResponder([key](const auto &) {
        handset::test::PressKey(key);  // as a user would, once the box is up
        return 0;
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"Delete?", u"Viewer", GetParam().type), GetParam().answer);
}

// The first soft key and the action key give the first button, the second soft key and Back the
// last. A box with OK alone has one answer, so Back gives IDOK there too.
INSTANTIATE_TEST_SUITE_P(Keys, BoxKeyTest,
                         ::testing::Values(BoxKeyCase{MB_OKCANCEL, VK_TSOFT1, IDOK}, BoxKeyCase{MB_OKCANCEL, VK_TACTION, IDOK},
                                           BoxKeyCase{MB_OKCANCEL, VK_TSOFT2, IDCANCEL},
                                           BoxKeyCase{MB_OKCANCEL, VK_TBACK, IDCANCEL},
                                           BoxKeyCase{MB_YESNO | MB_ICONQUESTION, VK_TSOFT2, IDNO},
                                           BoxKeyCase{MB_YESNO, VK_TBACK, IDNO},
                                           BoxKeyCase{MB_RETRYCANCEL | MB_ICONSTOP, VK_TSOFT1, IDRETRY},
                                           BoxKeyCase{MB_OK | MB_ICONEXCLAMATION, VK_TBACK, IDOK}));

// The order of the calls matters: the script holds one answer and is used up by the first box, so
// the second falls back to its default button. The third has the same type as the second but gives
// IDYES, because first answers have been asked for in between.
TEST_F(ActivationTest, TheHookAnswersScriptedThenFirstThenDefault)
{
    handset::test::HookMessageBoxes();
    handset::test::ScriptMessageBoxAnswers({IDCANCEL});
    EXPECT_EQ(MessageBoxW(nullptr, u"1", u"", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"2", u"", MB_YESNO | MB_DEFBUTTON2), IDNO);  // the default button
    handset::test::AnswerMessageBoxesWithFirstAnswer();
    EXPECT_EQ(MessageBoxW(nullptr, u"3", u"", MB_YESNO | MB_DEFBUTTON2), IDYES);
}

TEST_F(ActivationTest, ThreeButtonBoxesFailLoudly)
{
    // With aborting switched off, an unsupported style can be seen as a 0 result and an error
    // code. The switch is set back at the end so that later tests do not inherit it.
    handset::test::SetUnsupportedAborts(false);
    EXPECT_EQ(MessageBoxW(nullptr, u"", u"", MB_ABORTRETRYIGNORE), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
    EXPECT_EQ(MessageBoxW(nullptr, u"", u"", MB_YESNOCANCEL), 0);
    handset::test::SetUnsupportedAborts(true);
}

// The posted WM_CLOSE is dispatched by the box's own loop and destroys main, which takes the box
// it owns along. MessageBoxW must notice this and return instead of waiting for a key.
TEST_F(ActivationTest, ABoxEndsWithItsCancelAnswerWhenItsOwnerGoesMidLoop)
{
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"main");
    handset::test::HookMessageBoxes();
    handset::test::SetMessageBoxResponder([main](const auto &) {
        PostMessageW(main, WM_CLOSE, 0, 0);  // the host closes while the box is up
        return 0;
    });
    EXPECT_EQ(MessageBoxW(main, u"Stop?", u"", MB_OKCANCEL), IDCANCEL);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(handset::test::RecordedMessageBoxes().at(0).answer, IDCANCEL);
}

// An EnumWindows callback: TRUE goes on to the next window, FALSE stops the walk. It stops after
// the first dialog, so one walk closes at most one. The class name is compared without regard to
// case, so it matches the box's class Dialog.
BOOL CALLBACK HideAndDestroyDialogs(HWND window, LPARAM)
{
    WCHAR cls[16];
    if (GetClassNameW(window, cls, 16) && _wcsicmp(cls, u"dialog") == 0) {
        ShowWindow(window, SW_HIDE);
        DestroyWindow(window);
        return FALSE;
    }
    return TRUE;
}

// The box is destroyed by a handler that its own loop dispatched, so the loop comes back to a
// window that no longer exists.
TEST_F(ActivationTest, ABoxDestroyedFromInsideItsOwnLoopReturnsItsCancelAnswer)
{
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"main");
    Journal::Get().On(main, WM_USER + 3, [](HWND, UINT, WPARAM, LPARAM) {
        EnumWindows(HideAndDestroyDialogs, 0);  // what closing the program's dialogs does
        return LRESULT(0);
    });
    handset::test::HookMessageBoxes();
    handset::test::SetMessageBoxResponder([main](const auto &) {
        PostMessageW(main, WM_USER + 3, 0, 0);
        return 0;
    });
    // A Yes/No box has no Cancel button; its cancel answer is IDNO, the same as for the Back key.
    EXPECT_EQ(MessageBoxW(main, u"Save?", u"", MB_YESNO), IDNO);
    // The owner must be enabled again on this way out too, or it would stay dead to input after
    // the box has gone.
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetForegroundWindow(), main);
}

// The program's dialogs closed from a message another thread or program
// sends to a hidden window: it is served inside the box's wait, not
// dispatched by its loop, nothing is uncovered to paint, and the box must
// still end at once. The sender posts WM_NULL once its send returned; a box
// that ended by itself leaves it queued.
TEST_F(ActivationTest, ABoxDestroyedFromASendServedInItsWaitEndsWithoutAnotherMessage)
{
    // The agent is never shown, so it plays no part in activation and only serves the send.
    HWND agent = Make(0, nullptr, RECT{0, 20, 176, 200}, u"agent");
    Journal::Get().On(agent, WM_USER + 3, [](HWND, UINT, WPARAM, LPARAM) {
        EnumWindows(HideAndDestroyDialogs, 0);
        return LRESULT(0);
    });
    // Taken here because inside the sender's lambda the same call would give the sender's own
    // thread.
    const DWORD boxThread = GetCurrentThreadId();
    std::thread sender;
    handset::test::HookMessageBoxes();
    handset::test::SetMessageBoxResponder([&](const auto &) {
        // The thread is started from the responder so that the box already exists when the send
        // comes in. The handle and the thread id are captured by value, as they are used on the
        // other thread.
        sender = std::thread([agent, boxThread] {
            SendMessageW(agent, WM_USER + 3, 0, 0);
            PostThreadMessageW(boxThread, WM_NULL, 0, 0);
        });
        return 0;
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"Save?", u"", MB_YESNO), IDNO);
    // After the join the sender's WM_NULL has surely been posted, so the look at the queue below
    // does not race with it.
    sender.join();
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_NULL, WM_NULL, PM_REMOVE));
    // The range starts at WM_USER, so it finds private messages that the box may have used to wake
    // its wait.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, 0xFFFF, PM_NOREMOVE));  // no wake-up left behind
}

// A modal loop that takes WM_QUIT has to end and post it again, or the program's main loop would
// never see it. The box gives its cancel answer, and the exit code 9 must survive the second
// posting.
TEST_F(ActivationTest, QuitInsideABoxEndsItAndIsPostedAgain)
{
    Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"main");
    handset::test::HookMessageBoxes();
    handset::test::SetMessageBoxResponder([](const auto &) {
        PostQuitMessage(9);
        return 0;
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"", u"", MB_RETRYCANCEL), IDCANCEL);
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT alone; an error would give -1.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 9u);
}

TEST_F(ActivationTest, KeysGoToTheFocusWindowOfTheForegroundThread)
{
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"main");
    HWND child = Make(WS_VISIBLE, main, RECT{0, 0, 50, 50});
    Pump();
    handset::test::PressKey('7');
    Pump();
    EXPECT_EQ(Journal::Get().Count(main, WM_KEYDOWN), 1);
    // From here on the focus is on child while main's thread stays in front, so the next key must
    // follow the focus.
    SetFocus(child);
    handset::test::PressKey(VK_F9);
    Pump();
    EXPECT_EQ(Journal::Get().Count(child, WM_KEYDOWN), 1);
    EXPECT_EQ(Journal::Get().Count(child, WM_CHAR), 1);  // TranslateMessage in the loop gives '#'
    EXPECT_EQ(Journal::Get().Count(child, WM_KEYUP), 1);
    // Nothing in front: the key is dropped.
    ShowWindow(main, SW_HIDE);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    handset::test::PressKey('1');
    Pump();
    // With nullptr the count covers all windows: one key-down for '7' and one for F9. It would be
    // 3 if the '1' had been delivered somewhere.
    EXPECT_EQ(Journal::Get().Count(nullptr, WM_KEYDOWN), 2);
}

TEST_F(ActivationTest, AHeldKeyRepeatsWithTheRepeatBitOnTheDeviceClock)
{
    // With the virtual clock repeats come only from AdvanceClock, so their number does not depend
    // on how fast the test runs.
    handset::test::VirtualClock clock;
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"main");
    Pump();
    handset::test::KeyDown(VK_LEFT);
    Pump();
    // The two advances, 500 and then 100, bring two repeats in all after the first key-down.
    handset::test::AdvanceClock(500);
    Pump();
    handset::test::AdvanceClock(100);
    Pump();
    handset::test::KeyUp(VK_LEFT);
    Pump();
    std::vector<LPARAM> downs, ups;
    for (const Event &e : Journal::Get().Events()) {
        if (e.window != main) continue;
        if (e.message == WM_KEYDOWN) downs.push_back(e.lParam);
        if (e.message == WM_KEYUP) ups.push_back(e.lParam);
    }
    // The low word is the repeat count, 1 each time. Bit 30 says that the key was already down, so
    // it is clear in the first message and set in the repeats.
    EXPECT_EQ(downs, (std::vector<LPARAM>{0x00000001, 0x40000001, 0x40000001}));
    // A key-up has bit 31 set as well: 0x80000000 + 0x40000000 + 1 = 0xC0000001. Converting from
    // an unsigned value keeps the upper half zero where LPARAM has 64 bits.
    EXPECT_EQ(ups, (std::vector<LPARAM>{static_cast<LPARAM>(0xC0000001u)}));
}

// WM_HOTKEY carries the hot key's id in wParam, the modifiers in the low word of lParam and the
// key in the high word. Only the front window may get it, and only once.
TEST_F(ActivationTest, AnInjectedHotKeyReachesTheFrontWindowWithModifiersAndKey)
{
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"main");
    Pump();
    EXPECT_TRUE(handset::test::InjectHotKey(1, MOD_KEYUP, VK_TBACK));
    Pump();
    std::vector<Event> hotkeys;
    for (const Event &e : Journal::Get().Events())
        if (e.message == WM_HOTKEY) hotkeys.push_back(e);
    ASSERT_EQ(hotkeys.size(), 1u);
    EXPECT_EQ(hotkeys[0].window, main);
    EXPECT_EQ(hotkeys[0].wParam, 1u);
    EXPECT_EQ(HIWORD(hotkeys[0].lParam), VK_TBACK);
    EXPECT_EQ(LOWORD(hotkeys[0].lParam), MOD_KEYUP);
}

} // namespace
