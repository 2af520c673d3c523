// Classes, making and destroying windows, the child rule, window longs and
// subclassing, the Z order as EnumWindows and GetWindow report it.
#include "window_test_support.h"

namespace {

using namespace wmtest;

// Checks how windows and classes are made, found, ordered and destroyed. Most tests make windows
// with Make on the test thread, act on them through the platform calls, and then compare handles,
// rectangles or the messages that RecordingProc noted in the shared Journal. Sent messages are
// handled within the call, while posted ones wait until the test calls Pump. Several tests end by
// unregistering the class, which succeeds only when no window of it is left.
class WindowManagerTest : public WindowTest {};

TEST_F(WindowManagerTest, ClassesArePerProgramWithoutRegardToCase)
{
    WNDCLASSW c{};
    c.lpfnWndProc = RecordingProc;
    c.lpszClassName = u"recordingwindow";
    EXPECT_EQ(RegisterClassW(&c), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    HWND w = CreateWindowExW(0, u"RECORDINGWINDOW", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    WCHAR name[32];
    // The name comes back as it was registered, not as CreateWindowExW spelled it; 15 is its
    // length without the terminator.
    EXPECT_EQ(GetClassNameW(w, name, 32), 15);
    EXPECT_EQ(std::u16string(name), u"RecordingWindow");
    EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
}

// What the two creation messages answer, and whether a window should come of it.
struct CreateCase {
    LRESULT ncCreate;
    LRESULT create;
    bool made;
};

class CreateResultTest : public WindowManagerTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateResultTest, OnlyFalseFromNcCreateOrMinusOneFromCreateAborts)
{
    CreateCase c = GetParam();
    // Hooked for no particular window, since both messages arrive inside the creating call, before
    // the test has a handle.
    Journal::Get().On(nullptr, WM_NCCREATE, [&](HWND, UINT, WPARAM, LPARAM) { return c.ncCreate; });
    Journal::Get().On(nullptr, WM_CREATE, [&](HWND, UINT, WPARAM, LPARAM) { return c.create; });
    HWND w = Make(WS_VISIBLE);
    EXPECT_EQ(w != nullptr, c.made);
    if (!c.made) {
        // The aborted window went the whole way: destroyed, gone from the device.
        HWND made = Journal::Get().Events().front().window;
        EXPECT_FALSE(IsWindow(made));
        EXPECT_EQ(Journal::Get().Count(made, WM_NCDESTROY), 1);
        EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
    } else {
        EXPECT_TRUE(IsWindowVisible(w));
    }
}

// The 8 shows that WM_CREATE aborts on -1 alone, not on every nonzero answer.
INSTANTIATE_TEST_SUITE_P(Results, CreateResultTest,
                         ::testing::Values(CreateCase{TRUE, 0, true}, CreateCase{TRUE, 8, true},
                                           CreateCase{TRUE, -1, false}, CreateCase{FALSE, 0, false}));

// A style, and whether a window made with it and a parent becomes a child. The name becomes part
// of the test's name, so it must be unique and made of letters and digits.
struct ChildCase {
    const char *name;
    DWORD style;
    bool child;
};

class ChildRuleTest : public WindowManagerTest, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(ChildRuleTest, AParentWithoutPopupMakesAChild)
{
    HWND parent = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200});
    HWND w = Make(GetParam().style, parent, RECT{10, 5, 60, 25});
    ASSERT_TRUE(w);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(GetParent(w), parent);  // parent or owner
    if (GetParam().child) {
        // Parent coordinates; shown, moved and destroyed with the parent.
        EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr);
        EXPECT_EQ(GetWindow(parent, GW_CHILD), w);
        EXPECT_EQ(r.left, 10);
        // The 5 counts from the parent's top at 20, giving 25; once the parent has moved to 40 it
        // gives 45. The popup below keeps 5, as its rectangle is in screen coordinates.
        EXPECT_EQ(r.top, 25);
        ShowWindow(parent, SW_HIDE);
        // Hiding the parent leaves the child's own style alone, but IsWindowVisible also asks the
        // windows above it.
        EXPECT_FALSE(IsWindowVisible(w));
        ShowWindow(parent, SW_SHOW);
        MoveWindow(parent, 0, 40, 176, 100, TRUE);
        GetWindowRect(w, &r);
        EXPECT_EQ(r.top, 45);
    } else {
        EXPECT_EQ(GetWindow(w, GW_OWNER), parent);
        EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 5);
    }
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(w));  // a child and an owned window go with it
}

INSTANTIATE_TEST_SUITE_P(Styles, ChildRuleTest,
                         ::testing::Values(ChildCase{"VisibleOnly", WS_VISIBLE, true},
                                           ChildCase{"Child", WS_CHILD | WS_VISIBLE, true},
                                           ChildCase{"NoStyle", 0, true},
                                           ChildCase{"Popup", WS_POPUP | WS_VISIBLE, false}),
                         [](const auto &info) { return info.param.name; });

TEST_F(WindowManagerTest, DefaultPlacementIsTheWorkArea)
{
    HWND w = Make(0);
    RECT r, work;
    GetWindowRect(w, &r);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(r.left, work.left);
    EXPECT_EQ(r.top, work.top);
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    RECT client;
    GetClientRect(w, &client);  // no non-client area
    EXPECT_EQ(client.right, work.right - work.left);
    EXPECT_EQ(client.bottom, work.bottom - work.top);
}

TEST_F(WindowManagerTest, HandlesAreEvenThirtyTwoBitAndNeverReused)
{
    std::vector<HWND> seen;
    for (int i = 0; i < 5; ++i) {
        HWND w = Make(0);
        auto value = reinterpret_cast<UINT_PTR>(w);
        EXPECT_EQ(value & 1, 0u);
        EXPECT_LE(value, 0xFFFFFFFFu);
        for (HWND s : seen) EXPECT_NE(s, w);
        seen.push_back(w);
        // Destroyed in every round, so that its handle would be free for the next window;
        // comparing with all earlier ones shows it is not given out again.
        DestroyWindow(w);
    }
}

TEST_F(WindowManagerTest, DestroyInsideItsOwnCommandEndsTheDispatchSafely)
{
    HWND w = Make(WS_VISIBLE);
    HWND child = Make(WS_VISIBLE, w, RECT{0, 0, 10, 10});
    Journal::Get().On(w, WM_COMMAND, [](HWND h, UINT, WPARAM, LPARAM) {
        // Posted before the window goes, so it is waiting in the queue at the moment of
        // destruction.
        PostMessageW(h, WM_USER + 5, 0, 0);
        EXPECT_TRUE(DestroyWindow(h));
        EXPECT_FALSE(IsWindow(h));  // at once, while its handler still runs
        return LRESULT(7);
    });
    PostMessageW(w, WM_COMMAND, 1, 0);
    Pump();
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(Journal::Get().Count(w, WM_USER + 5), 0);  // its queued messages dropped
    auto order = Journal::Get().Sequence({WM_DESTROY, WM_NCDESTROY});
    // WM_DESTROY goes from the parent down, WM_NCDESTROY from the child up, so a child is entirely
    // gone before its parent ends.
    std::vector<std::pair<HWND, UINT>> expected{
        {w, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {w, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
}

TEST_F(WindowManagerTest, WhatTheLayerKeepsGoesEvenWhenASubclassSwallowsTheEnd)
{
    HWND w = Make(0);
    // Static because the procedure must be a plain function pointer: its lambda cannot capture,
    // and the plus sign turns it into one.
    static WNDPROC previous = nullptr;
    previous = reinterpret_cast<WNDPROC>(SetWindowLongW(
        w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            // Neither message reaches RecordingProc or the default handling, so removing the
            // window and releasing its class cannot depend on them.
            if (m == WM_DESTROY || m == WM_NCDESTROY) return 0;  // swallowed
            return CallWindowProcW(previous, h, m, wp, lp);
        })));
    EXPECT_EQ(previous, RecordingProc);
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(UnregisterClassW(kClass, nullptr));  // no window of the class is left
}

TEST_F(WindowManagerTest, SubclassSeesMessagesFirstAndUserDataIsPointerSized)
{
    HWND w = Make(0);
    static WNDPROC saved = nullptr;
    static std::vector<UINT> seen;
    // The vector is static and outlives the test, so a repeated run would otherwise start with old
    // messages.
    seen.clear();
    saved = reinterpret_cast<WNDPROC>(SetWindowLongW(
        w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            seen.push_back(m);
            // Answered without passing it on, which is why the journal does not count it; WM_USER
            // + 2 goes through and is counted once.
            if (m == WM_USER + 1) return 11;
            return CallWindowProcW(saved, h, m, wp, lp);
        })));
    EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 11);
    EXPECT_EQ(Journal::Get().Count(w, WM_USER + 1), 0);
    SendMessageW(w, WM_USER + 2, 0, 0);
    EXPECT_EQ(Journal::Get().Count(w, WM_USER + 2), 1);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    // Needs more than 32 bits, so a value cut to a LONG would not come back equal.
    LONG_PTR big = static_cast<LONG_PTR>(0x7FEDCBA987654321ll);
    EXPECT_EQ(SetWindowLongW(w, GWL_USERDATA, big), 0);
    EXPECT_EQ(GetWindowLongW(w, GWL_USERDATA), big);
}

TEST_F(WindowManagerTest, TextGoesThroughTheTextMessages)
{
    HWND w = Make(0, nullptr, RECT{0, 20, 50, 50}, u"first");
    // Room for three characters and the terminator, so "first" is cut to "fir" and the returned
    // count is 3.
    WCHAR text[4];
    EXPECT_EQ(GetWindowTextW(w, text, 4), 3);
    EXPECT_EQ(std::u16string(text), u"fir");
    EXPECT_TRUE(SetWindowTextW(w, u"second"));
    EXPECT_EQ(GetWindowTextLengthW(w), 6);
    EXPECT_EQ(Journal::Get().Count(w, WM_SETTEXT), 1);
    EXPECT_GE(Journal::Get().Count(w, WM_GETTEXT), 1);
}

TEST_F(WindowManagerTest, EnumWindowsAndGetWindowFollowTheZOrder)
{
    HWND a = Make(WS_VISIBLE, nullptr, RECT{0, 20, 100, 100}, u"a");
    HWND b = Make(WS_VISIBLE, nullptr, RECT{0, 20, 100, 100}, u"b");
    HWND owned = Make(WS_POPUP | WS_VISIBLE, a, RECT{0, 20, 50, 50}, u"owned");
    HWND bottom = Make(0, nullptr, RECT{0, 220, 176, 240}, u"bottom");
    // The zeros for place and size are ignored because of the flags; only the Z order changes.
    SetWindowPos(bottom, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Bringing a to the top brings its owned window above it.
    SetForegroundWindow(a);
    std::vector<HWND> order;
    // A callback without captures, so the vector travels through the LPARAM. It returns TRUE to go
    // on, as FALSE would end the enumeration.
    EnumWindows([](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND> *>(p)->push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&order));
    // The window at the bottom was never shown, and is listed all the same.
    EXPECT_EQ(order, (std::vector<HWND>{owned, a, b, bottom}));
    EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), bottom);
    EXPECT_EQ(GetWindow(bottom, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, u"B"), b);
    // All four windows share the class, so the search returns the topmost of them. Like the title
    // above, the name matches without regard to case.
    EXPECT_EQ(FindWindowW(u"recordingWINDOW", nullptr), owned);

    // Without WS_POPUP a window with a parent is a child, so both join the children of b and leave
    // the top-level order alone. The last argument is the id that GetDlgItem looks up.
    HWND c1 = Make(WS_VISIBLE, b, RECT{0, 0, 5, 5}, u"c1", 1);
    HWND c2 = Make(WS_VISIBLE, b, RECT{0, 0, 5, 5}, u"c2", 2);
    EXPECT_EQ(GetWindow(b, GW_CHILD), c2);  // the newest child is on top
    EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), c1);
    EXPECT_EQ(GetDlgItem(b, 1), c1);
    EXPECT_EQ(GetDlgCtrlID(c2), 2);
    SetWindowPos(c1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(b, GW_CHILD), c1);
}

} // namespace

namespace {

using namespace wmtest;

// Covers the helpers that tests use to look at and steer the window system: the tree, posting a
// command by class, and making calls fail.
class TestControlTest : public WindowTest {};

TEST_F(TestControlTest, TheWindowTreeListsWindowsTopFirstWithTheirChildren)
{
    HWND a = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"a");
    HWND child = Make(WS_VISIBLE | WS_DISABLED, a, RECT{5, 5, 25, 15}, u"child");
    HWND owned = Make(WS_POPUP, a, RECT{0, 40, 100, 80}, u"owned");
    auto tree = handset::test::WindowTree();
    // Owned windows stand above their owner, and a child follows its parent, so the order is
    // owned, a, child. The hidden popup is listed too.
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].handle, owned);
    EXPECT_EQ(tree[0].owner, a);
    EXPECT_FALSE(tree[0].visible);
    EXPECT_EQ(tree[1].handle, a);
    EXPECT_TRUE(tree[1].foreground);
    EXPECT_EQ(tree[2].handle, child);
    EXPECT_EQ(tree[2].parent, a);
    EXPECT_FALSE(tree[2].enabled);
    // The child's 5 plus the parent's 20.
    EXPECT_EQ(tree[2].rect.top, 25);  // screen coordinates
    EXPECT_EQ(tree[2].className, std::u16string(kClass));
    EXPECT_EQ(tree[2].text, u"child");
}

TEST_F(TestControlTest, CommandsGoToAWindowFoundByItsClass)
{
    HWND w = Make(0, nullptr, RECT{0, 20, 176, 200});
    EXPECT_TRUE(handset::test::PostCommandToClass(kClass, 2010));
    EXPECT_FALSE(handset::test::PostCommandToClass(u"NoSuchClass", 1));
    // The command is posted, so the journal shows it only after this; its id is in the low word of
    // wParam.
    Pump();
    auto events = Journal::Get().Events();
    bool seen = false;
    for (const Event &e : events)
        if (e.window == w && e.message == WM_COMMAND && LOWORD(e.wParam) == 2010) seen = true;
    EXPECT_TRUE(seen);
}

TEST_F(TestControlTest, TheNextWindowsCanBeMadeToFail)
{
    // The count covers the next two calls, so the third Make succeeds again without any reset.
    handset::test::FailNextCalls(handset::test::FailingCall::CreateWindowExW, 2);
    EXPECT_EQ(Make(0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(Make(0), nullptr);
    EXPECT_NE(Make(0), nullptr);
}

} // namespace
