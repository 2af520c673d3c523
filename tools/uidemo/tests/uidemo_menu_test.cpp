// Menus from the soft-key bar of a program's main window: the messages to the
// owner and their order, the keys inside the menu, "MNU" windows, edits made
// while the menu opens, timers while it is open, and how it closes.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "handset/handset.h"
#include "handset/test/clock.h"
#include "handset/test/control.h"
#include "handset/test/menus.h"
#include "uidemo_ids.h"

namespace {

// Presses soft keys and menu keys at a main window and checks which messages reach it, in what
// order, and which menu windows are open. MainProc logs menu, command and timer messages in g_seen
// and then lets a handler from g_handlers act on them; both are globals because a window procedure
// has no access to the test object. SetUp builds the window and its bar and empties the log, so a
// test sees only what its own keys cause. Keys lets the messages settle after each key, so the
// next key or check meets a finished state.
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool menuOpen;  // a "MNU" window existed when it arrived
};

std::vector<Message> g_seen;
// A handler stored here takes the place of the default processing of its message, and MainProc
// returns 0 for it.
std::map<UINT, std::function<void(HWND, WPARAM, LPARAM)>> g_handlers;

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Logged before the handler runs, so menuOpen tells the state on arrival, unaffected by what
    // the handler does.
    if (message == WM_ENTERMENULOOP || message == WM_EXITMENULOOP || message == WM_INITMENUPOPUP ||
        message == WM_COMMAND || message == WM_TIMER)
        g_seen.push_back({message, wParam, lParam, FindWindowW(MENU_WINDOW_CLASS, nullptr) != nullptr});
    if (auto it = g_handlers.find(message); it != g_handlers.end()) {
        it->second(window, wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the windows of earlier tests, so that the class "Main" can be registered anew for
        // each test.
        handset::test::ResetWindowSystem();
        g_seen.clear();
        g_handlers.clear();
        WNDCLASSW c{};
        c.lpfnWndProc = MainProc;
        c.lpszClassName = u"Main";
        ASSERT_NE(RegisterClassW(&c), 0);
        main_ = CreateWindowExW(0, u"Main", u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(main_);
        bar_ = MakeBar(IDR_BAR_MENU);
        handset::test::RunUntilIdle();
        // Drops what creating the window and the bar logged, so expected sequences start at the
        // test's first key.
        g_seen.clear();
    }
    void TearDown() override
    {
        handset::test::ResetWindowSystem();
        g_handlers.clear();
    }
    HWND MakeBar(UINT id)
    {
        SHMENUBARINFO info{};
        info.cbSize = SHMENUBARINFO_SIZE32;
        info.hwndParent = main_;
        info.nToolBarId = id;
        info.hInstRes = GetModuleHandleW(nullptr);
        // A failure is reported but does not stop the test; the returned handle is whatever the
        // call left in hwndMB.
        EXPECT_TRUE(SHCreateMenuBar(&info));
        return info.hwndMB;
    }
    void Keys(std::initializer_list<UINT> keys)
    {
        for (UINT key : keys) {
            handset::test::PressKey(key);
            // Lets the key take full effect before the next one, as a menu opened by one key has
            // to exist to receive the following one.
            handset::test::RunUntilIdle();
        }
    }
    std::vector<UINT> Sequence() const
    {
        std::vector<UINT> out;
        for (const Message &m : g_seen)
            if (m.message != WM_TIMER) out.push_back(m.message);
        // Timer messages are left out because they may arrive between the others and have no fixed
        // place in the order.
        return out;
    }
    int Levels() const { return static_cast<int>(handset::test::OpenMenuLevels().size()); }
    HWND main_ = nullptr;
    HWND bar_ = nullptr;
};

TEST_F(MenuTest, OpensPreparesEachLevelAndPostsTheCommandAfterItClosed)
{
    HMENU popup = GetSubMenu(handset::test::BarMenu(bar_), 0);
    // Positions count separators too: Photo 0, Video 1, the separator 2, Zoom 3. The same 3 comes
    // back in the message for this submenu.
    HMENU zoom = GetSubMenu(popup, 3);
    Keys({VK_TSOFT2});
    EXPECT_EQ(Levels(), 1);
    EXPECT_NE(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    EXPECT_EQ(GetForegroundWindow(), main_);  // a menu changes no activation
    EXPECT_EQ(GetActiveWindow(), main_);
    Keys({VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN});  // Video, Zoom (past the separator), open it, x2
    EXPECT_EQ(Levels(), 2);
    Keys({VK_TACTION});
    EXPECT_EQ(Levels(), 0);
    EXPECT_EQ(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    // Each level is announced just before it shows, so there are two WM_INITMENUPOPUP, and the
    // command comes only after the loop has ended.
    EXPECT_EQ(Sequence(), (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_EXITMENULOOP,
                                             WM_COMMAND}));
    ASSERT_EQ(g_seen.size(), 5u);
    EXPECT_EQ(g_seen[1].wParam, reinterpret_cast<WPARAM>(popup));
    // The low word is the popup's position in its parent, and the high word says whether it is the
    // window menu, which it is not.
    EXPECT_EQ(g_seen[1].lParam, MAKELPARAM(0, FALSE));
    EXPECT_EQ(g_seen[2].wParam, reinterpret_cast<WPARAM>(zoom));
    EXPECT_EQ(g_seen[2].lParam, MAKELPARAM(3, FALSE));
    EXPECT_EQ(g_seen[4].wParam, static_cast<WPARAM>(IDM_ZOOM2));  // wParam exactly the id
    EXPECT_EQ(g_seen[4].lParam, 0);
    // No menu window was left when the command arrived, so a handler can open a dialog or draw
    // without a menu in the way.
    EXPECT_FALSE(g_seen[4].menuOpen);
}

struct KeysCase {
    const char *name;
    std::vector<UINT> keys;
    int levels;   // open afterwards
    int command;  // posted to the owner, 0 for none
};

class MenuKeysTest : public MenuTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(MenuKeysTest, KeysMoveOpenChooseAndClose)
{
    const KeysCase &c = GetParam();
    for (UINT key : c.keys) Keys({key});
    EXPECT_EQ(Levels(), c.levels);
    // The search by window class must agree with the count of levels: a menu window exists exactly
    // while a level is open.
    EXPECT_EQ(FindWindowW(MENU_WINDOW_CLASS, nullptr) != nullptr, c.levels > 0);
    // Zero stands for no command, which works because the cases use no command with id 0. With
    // several commands the last one would count.
    int command = 0;
    for (const Message &m : g_seen)
        if (m.message == WM_COMMAND) command = static_cast<int>(m.wParam);
    EXPECT_EQ(command, c.command);
}

// The popup holds Photo, Video (grayed), a separator, Zoom and Options, with Photo highlighted
// first. Down passes over the separator but stops on the grayed Video, where Action does nothing
// and the menu stays open. Four times Down therefore visits Video, Zoom, Options and Photo again;
// twice Up visits Options and then Zoom, the item with the submenu.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeysTest,
    ::testing::Values(KeysCase{"ActionChoosesTheFirstItem", {VK_TSOFT2, VK_TACTION}, 0, IDM_PHOTO},
                      KeysCase{"AGrayedItemCannotBeChosen", {VK_TSOFT2, VK_DOWN, VK_TACTION}, 1, 0},
                      KeysCase{"UpWrapsToTheLastItem", {VK_TSOFT2, VK_UP, VK_TACTION}, 0, IDM_OPTIONS},
                      KeysCase{"DownWrapsToTheFirstItem",
                               {VK_TSOFT2, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_TACTION},
                               0,
                               IDM_PHOTO},
                      KeysCase{"TheOpeningSoftKeyCloses", {VK_TSOFT2, VK_TSOFT2}, 0, 0},
                      KeysCase{"TheOtherSoftKeyDoesNothing", {VK_TSOFT2, VK_TSOFT1}, 1, 0},
                      KeysCase{"BackClosesTheMenu", {VK_TSOFT2, VK_TBACK}, 0, 0},
                      KeysCase{"ActionOpensASubmenu", {VK_TSOFT2, VK_UP, VK_UP, VK_TACTION}, 2, 0},
                      KeysCase{"LeftClosesOneLevel", {VK_TSOFT2, VK_UP, VK_UP, VK_RIGHT, VK_LEFT}, 1, 0},
                      KeysCase{"BackClosesOneLevelAtATime", {VK_TSOFT2, VK_UP, VK_UP, VK_RIGHT, VK_TBACK, VK_TBACK}, 0,
                               0},
                      KeysCase{"RightOnAPlainItemDoesNothing", {VK_TSOFT2, VK_RIGHT}, 1, 0},
                      KeysCase{"ACommandButtonSendsItsId", {VK_TSOFT1}, 0, IDOK}),
    [](const auto &info) { return info.param.name; });

TEST_F(MenuTest, EditsMadeWhileItOpensShowAndStayUntilTheBarGoes)
{
    // As the camera's main window does: profile items at the top once,
    // guarded by the first item's id; a radio mark; a grayed and a removed item.
    g_handlers[WM_INITMENUPOPUP] = [](HWND, WPARAM wParam, LPARAM) {
        auto menu = reinterpret_cast<HMENU>(wParam);
        // True only on the first opening. Afterwards the first item is 2062, so the insertions are
        // not repeated.
        if (GetMenuItemID(menu, 0) == IDM_PHOTO) {
            // All three go in at position 0, each pushing the earlier ones down, so they are
            // inserted in reverse: separator, Profile 2, Profile 1.
            InsertMenuW(menu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
            InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 2063, u"Profile 2");
            InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 2062, u"Profile 1");
        }
        // The range may name ids the menu does not hold; here only 2062 and 2063 exist, and 2063
        // gets the mark.
        CheckMenuRadioItem(menu, 2062, 2067, 2063, MF_BYCOMMAND);
        EnableMenuItem(menu, IDM_OPTIONS, MF_BYCOMMAND | MF_GRAYED);
        // On later openings Video is already gone, and the call finds nothing to remove.
        RemoveMenu(menu, IDM_VIDEO, MF_BYCOMMAND);
    };
    Keys({VK_TSOFT2});
    auto levels = handset::test::OpenMenuLevels();
    ASSERT_EQ(levels.size(), 1u);
    HMENU menu = levels[0].menu;
    // Five items from the template, three inserted and one removed.
    EXPECT_EQ(GetMenuItemCount(menu), 7);  // Profile 1, Profile 2, -, Photo, -, Zoom, Options
    // The highlight is on the first item as it stands after the edits, Profile 1, and not on
    // Photo, which was first before.
    EXPECT_EQ(levels[0].highlight, 0);
    RECT rect{};
    GetWindowRect(levels[0].window, &rect);
    // Up wraps from the first item to Options, and Action must leave the menu open there.
    Keys({VK_UP, VK_TACTION});  // Options is grayed now
    EXPECT_EQ(Levels(), 1);
    Keys({VK_TSOFT2});
    Keys({VK_TSOFT2});  // open again: the guard keeps the items from doubling
    EXPECT_EQ(GetMenuItemCount(menu), 7);
    // Compared as a whole, so the item must be checked with a radio mark and be neither grayed nor
    // disabled.
    EXPECT_EQ(GetMenuState(menu, 2063, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED | MFT_RADIOCHECK));
    Keys({VK_TSOFT2});
    EXPECT_TRUE(DestroyWindow(bar_));
    EXPECT_FALSE(IsMenu(menu));  // the bar's menu went with it
    bar_ = MakeBar(IDR_BAR_MENU);
    // Back to five items: the edits were made to the old bar's copy of the menu, not to the
    // template.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(handset::test::BarMenu(bar_), 0)), 5);  // loaded fresh
}

TEST_F(MenuTest, TimersFireAndTheOwnerStaysInFrontWhileItIsOpen)
{
    // Time moves only when the test advances it, so the timers do not depend on how fast the test
    // runs.
    handset::test::VirtualClock clock;
    int whileOpen = 0;
    g_handlers[WM_TIMER] = [&](HWND window, WPARAM id, LPARAM) {
        // Also repaints the menu from inside the owner's timer handler, which must neither close
        // nor disturb it.
        if (HWND menu = FindWindowW(MENU_WINDOW_CLASS, nullptr)) {
            ++whileOpen;
            InvalidateRect(menu, nullptr, FALSE);
            UpdateWindow(menu);
        }
        // Setting a timer with an id already in use replaces it, so there is still only one timer
        // 127.
        if (id == 127) SetTimer(window, 127, 200, nullptr);  // re-armed while the menu is open
    };
    Keys({VK_TSOFT2});
    SetTimer(main_, 126, 250, nullptr);
    SetTimer(main_, 127, 200, nullptr);
    // Four steps of 200 ms make 800 ms. Timer 126 can come due at 250, 500 and 750, timer 127 at
    // 200, 400, 600 and 800; the checks below ask for fewer, as due timers may merge into one
    // message.
    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(handset::test::AdvanceClockAndSettle(200));
        handset::test::RunUntilIdle();
    }
    int fired126 = 0, fired127 = 0;
    for (const Message &m : g_seen) {
        if (m.message != WM_TIMER) continue;
        EXPECT_TRUE(m.menuOpen);
        fired126 += m.wParam == 126;
        fired127 += m.wParam == 127;
    }
    EXPECT_GE(fired126, 1);
    EXPECT_GE(fired127, 3);
    // The handler's own count must match the log, so the menu was found each time a timer arrived.
    EXPECT_EQ(whileOpen, fired126 + fired127);
    EXPECT_EQ(Levels(), 1);
    EXPECT_EQ(GetForegroundWindow(), main_);
    KillTimer(main_, 126);
    KillTimer(main_, 127);
}

TEST_F(MenuTest, LosingTheForegroundClosesItWithoutACommand)
{
    HWND other = CreateWindowExW(0, u"Main", u"Other", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // The new window may have come to the front when it was created, and the soft key has to reach
    // the bar of main_.
    SetForegroundWindow(main_);
    handset::test::RunUntilIdle();
    Keys({VK_TSOFT2});
    ASSERT_EQ(Levels(), 1);
    // Drops the messages from opening, which leaves only what closing causes.
    g_seen.clear();
    SetForegroundWindow(other);
    handset::test::RunUntilIdle();
    EXPECT_EQ(Levels(), 0);
    EXPECT_EQ(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    // The owner is told that the loop ended, and no WM_COMMAND follows, since nothing was chosen.
    EXPECT_EQ(Sequence(), (std::vector<UINT>{WM_EXITMENULOOP}));
}

TEST_F(MenuTest, TheOwnerOrTheBarGoingTakesTheMenu)
{
    Keys({VK_TSOFT2});
    ASSERT_EQ(Levels(), 1);
    DestroyWindow(bar_);
    // Checked without running the message loop first: the menu has to be gone by the time
    // DestroyWindow returns.
    EXPECT_EQ(Levels(), 0);
    EXPECT_EQ(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    // The first half destroyed the bar, so a new one is needed to open the menu again.
    bar_ = MakeBar(IDR_BAR_MENU);
    Keys({VK_TSOFT2});
    ASSERT_EQ(Levels(), 1);
    DestroyWindow(main_);
    EXPECT_EQ(Levels(), 0);
    EXPECT_EQ(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    EXPECT_EQ(FindWindowW(SOFTKEY_BAR_CLASS, nullptr), nullptr);  // the bar went with its owner
}

TEST_F(MenuTest, MenusStandAboveTheirSoftKeyAndALongOneScrolls)
{
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int width = GetSystemMetrics(SM_CXSCREEN);
    Keys({VK_TSOFT2});
    RECT right{};
    GetWindowRect(handset::test::OpenMenuLevels().at(0).window, &right);
    // The menu of the right soft key ends at the right edge of the screen and stands directly on
    // top of the bar.
    EXPECT_EQ(right.right, width);
    EXPECT_EQ(right.bottom, work.bottom);
    Keys({VK_TSOFT2});
    DestroyWindow(bar_);
    bar_ = MakeBar(IDR_BAR_LONG);
    Keys({VK_TSOFT1});
    auto levels = handset::test::OpenMenuLevels();
    ASSERT_EQ(levels.size(), 1u);
    RECT left{};
    GetWindowRect(levels[0].window, &left);
    // The menu of the left soft key starts at the left edge instead.
    EXPECT_EQ(left.left, 0);
    EXPECT_EQ(left.top, work.top);  // as tall as the work area
    EXPECT_EQ(left.bottom, work.bottom);
    EXPECT_EQ(levels[0].firstShown, 0);
    Keys({VK_UP});  // wraps to the last of 18 items, which comes into view
    levels = handset::test::OpenMenuLevels();
    // Positions start at 0, so the last of 18 items is 17. The list has to scroll to show it, and
    // firstShown is then no longer 0.
    EXPECT_EQ(levels[0].highlight, 17);
    EXPECT_GT(levels[0].firstShown, 0);
    Keys({VK_DOWN});  // and back to the first
    EXPECT_EQ(handset::test::OpenMenuLevels()[0].firstShown, 0);
    Keys({VK_TACTION});
    // The command is the last message of the sequence, so it is found at the end of the log.
    EXPECT_EQ(g_seen.back().wParam, static_cast<WPARAM>(IDM_LONG_FIRST));
}

TEST_F(MenuTest, BackOutsideADialogAndAnEditSendsTheProgramBehind)
{
    std::vector<WPARAM> activations;
    // Collects only the activation state from the low word; the high word, which tells whether the
    // window is minimized, is left out.
    g_handlers[WM_ACTIVATE] = [&](HWND, WPARAM wParam, LPARAM) { activations.push_back(LOWORD(wParam)); };
    Keys({VK_TBACK});
    EXPECT_EQ(GetForegroundWindow(), nullptr);  // the bare desktop
    // Exactly one message, a deactivation; the window lost the front without gaining it again.
    EXPECT_EQ(activations, (std::vector<WPARAM>{WA_INACTIVE}));
    EXPECT_TRUE(IsWindow(main_));
}

TEST_F(MenuTest, BackTakenOverReachesTheOwnerAsHotKeysOnly)
{
    // wParam names the key. The low word of lParam says which flags to change and the high word
    // gives their new values: NODEFAULT stops the usual effect of Back, and NOTIFY asks for
    // hot-key messages.
    SendMessageW(bar_, SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    std::vector<LPARAM> hotKeys;
    g_handlers[WM_HOTKEY] = [&](HWND, WPARAM, LPARAM lParam) { hotKeys.push_back(lParam); };
    Keys({VK_TBACK});
    // The program stays in front, where Back without the override would have sent it behind.
    EXPECT_EQ(GetForegroundWindow(), main_);
    EXPECT_EQ(hotKeys, (std::vector<LPARAM>{MAKELPARAM(0, VK_TBACK), MAKELPARAM(MOD_KEYUP, VK_TBACK)}));
}

} // namespace
