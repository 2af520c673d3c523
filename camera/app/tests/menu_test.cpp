// Soft-key bars and pop-up menus, headless through the platform's bar: the
// bar of each state, the soft keys, and the pop-ups prepared as they open.
#include <functional>

#include "camera/app/tests/main_window_support.h"
#include "foundation/module_object.h"
#include "handset/test/menus.h"
#include "handset/test/shell.h"

namespace camdeck_test {
namespace {

// GetMenuState gives this value when the menu holds no such item, so comparing with it tells a
// removed item from a grayed one.
constexpr UINT kNone = static_cast<UINT>(-1);

// The menu as ids: "-" a separator, "[...]" a pop-up, "o" the radio mark,
// "*" a check, "~" grayed.
std::string Describe(HMENU menu)
{
    std::string out;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (i) out += " ";
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // This test must come before the separator test. For a pop-up, GetMenuState puts the
        // number of sub-items in the high byte: the nine-item picture pop-up gives 0x09 there,
        // which contains the bit of MF_SEPARATOR (0x800) and would come out as "-". A pop-up's own
        // check or gray state is not written.
        if (state & MF_POPUP) {
            out += "[" + Describe(GetSubMenu(menu, i)) + "]";
            continue;
        }
        if (state & MF_SEPARATOR) {
            out += "-";
            continue;
        }
        out += std::to_string(GetMenuItemID(menu, i));
        // The check mark is written before the gray mark, so an item with both reads "2053o~"; the
        // expected strings rely on that order.
        if (state & MF_CHECKED) out += (state & MFT_RADIOCHECK) ? "o" : "*";
        if (state & (MF_GRAYED | MF_DISABLED)) out += "~";
    }
    return out;
}

// Takes a position, not an id, so separators count too. Gives "?" when the item can't be read,
// which fails the comparison instead of ending the test.
std::u16string ItemText(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    WCHAR buffer[64] = {};
    info.dwTypeData = buffer;
    // The count includes the terminating null, so a text longer than 63 characters is cut.
    info.cch = 64;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return u"?";
    return std::u16string(buffer);
}

// Sets one known state for the bar and pop-up tests: previewing photos with a single profile, the
// lowest zoom and the first sizes. The tables change just what their rows need, so a difference
// between two expected menus comes from the row's own settings.
class MenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetType(CAPTURE_PHOTO, CAPS_PHOTO);
        SetState(RUN_PREVIEW);
        SetProfiles({Profile(0, CAPTURE_PHOTO, u"Day")});
        g_app.SetSelection(SEL_PROFILE, 0);
        g_app.SetSelection(SEL_PHOTO_SIZE, 0);
        g_app.SetSelection(SEL_VIDEO_SIZE, 0);
        g_app.prefs.zoomLevel = 1;
        // With choice 1 the picture pop-up marks 2046. The sub-choice of 2 belongs to item 2053,
        // but that mark shows there only with choice 32.
        g_app.prefs.choice = 1;
        g_app.prefs.subChoice = 2;
        // CAPS_VIDEO includes bit 0x100; a request for which that bit is missing grays 2002.
        g_app.videoCaps = CAPS_VIDEO;
    }
    // Collects every soft-key bar owned by the main window, not just the current one, so a bar
    // left behind by an update shows up as a second entry.
    static std::vector<HWND> Bars()
    {
        std::vector<HWND> bars;
        for (const auto &window : handset::test::WindowTree())
            if (window.className == SOFTKEY_BAR_CLASS && window.owner == g_app.mainWindow) bars.push_back(window.handle);
        return bars;
    }
    // The last level is the innermost pop-up: with a submenu open this is the submenu, not the
    // menu it hangs from. Null when no menu is open.
    static HMENU OpenedMenu()
    {
        auto levels = handset::test::OpenMenuLevels();
        return levels.empty() ? nullptr : levels.back().menu;
    }
    // Pumps after the key, so that the messages it leads to, such as an opening menu or a chosen
    // command, are handled before the test looks.
    static void Press(UINT key)
    {
        handset::test::PressKey(key);
        Pump();
    }
};

// ---- The bar of each state -------------------------------------------------------------

struct BarRow {
    const char *name;
    DWORD state;
    DWORD caps;
    DWORD requestKind;
    // A button that opens a pop-up carries IDM_POPUP as its command, so the second number is what
    // tells the main, service and adjust menus apart.
    std::vector<std::pair<int, int>> buttons;   // command, pop-up (-1 none)
    std::vector<std::u16string> labels;
};

class BarTable : public MenuTest, public testing::WithParamInterface<BarRow> {};

// Builds a bar for the fixture's state first, then switches to the row's state and builds again.
// Exactly one bar may remain, and it must be the one the shell finds for the window.
TEST_P(BarTable, TheFirstRowThatHoldsDecides)
{
    const BarRow &row = GetParam();
    // An earlier bar goes when the new one comes.
    ASSERT_TRUE(g_app.UpdateMenuBar());
    SetState(row.state);
    g_app.captureCaps = row.caps;
    g_app.serviceRequest.kind = row.requestKind;
    EXPECT_TRUE(g_app.UpdateMenuBar());
    std::vector<HWND> bars = Bars();
    // Stops here on any other count, since the lines below read bars[0].
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(SHFindMenuBar(Main()), bars[0]);
    std::vector<std::pair<int, int>> buttons;
    std::vector<std::u16string> labels;
    for (const auto &button : handset::test::BarButtons(bars[0])) {
        buttons.emplace_back(button.command, button.popup);
        labels.push_back(button.label);
    }
    EXPECT_EQ(buttons, row.buttons);
    EXPECT_EQ(labels, row.labels);
}

constexpr DWORD kP = RUN_PREVIEW;
constexpr DWORD kS = RUN_SERVICE;
// The left button sends the same command for photos and clips; just its label changes between
// "Capture" and "Record".
const std::pair<int, int> kCapture{IDM_SHUTTER, -1};
const std::pair<int, int> kMain{IDM_POPUP, POPUP_MAIN};
const std::pair<int, int> kService{IDM_POPUP, POPUP_SERVICE};

// The rows show the order of precedence. Adjust mode wins over a service request, and recording
// wins too: both keep their own buttons with RUN_SERVICE set. For a plain request, kinds 0, 2 and
// 3 give "Capture" while 1 and 4 give "Record".
INSTANTIATE_TEST_SUITE_P(
    Rows, BarTable,
    testing::Values(
        BarRow{"Photo1002", kP, CAPS_PHOTO, 0, {kCapture, kMain}, {u"Capture", u"Menu"}},
        BarRow{"FramePhoto1002", kP, CAPS_FRAME_PHOTO, 0, {kCapture, kMain}, {u"Capture", u"Menu"}},
        BarRow{"Video1010", kP, CAPS_VIDEO, 0, {kCapture, kMain}, {u"Record", u"Menu"}},
        BarRow{"Recording1011", RUN_RECORDING, CAPS_VIDEO, 0, {{IDM_STOP_RECORDING, -1}}, {u"Stop"}},
        BarRow{"SelfTimer1004", kP | RUN_SELFTIMER, CAPS_PHOTO, 0, {{IDM_CANCEL_SELFTIMER, -1}}, {u"Cancel"}},
        BarRow{"Adjust1015", kP | RUN_ADJUST, CAPS_PHOTO, 0, {{IDM_DONE, -1}, {IDM_POPUP, POPUP_ADJUST}},
               {u"Done", u"Menu"}},
        BarRow{"AdjustWinsOverARequest", kP | RUN_ADJUST | kS, CAPS_VIDEO, 1, {{IDM_DONE, -1}, {IDM_POPUP, POPUP_ADJUST}},
               {u"Done", u"Menu"}},
        BarRow{"RequestForAPhoto1016", kP | kS, CAPS_PHOTO, 0, {kCapture, kService}, {u"Capture", u"Menu"}},
        BarRow{"RequestForAFramePhoto1016", kP | kS, CAPS_FRAME_PHOTO, 2, {kCapture, kService}, {u"Capture", u"Menu"}},
        BarRow{"RequestForAFixedPhoto1016", kP | kS, CAPS_FIXED_PHOTO, 3, {kCapture, kService}, {u"Capture", u"Menu"}},
        BarRow{"RequestForAClip1017", kP | kS, CAPS_VIDEO, 1, {kCapture, kService}, {u"Record", u"Menu"}},
        BarRow{"RequestForAMessage1017", kP | kS, CAPS_VIDEO, 4, {kCapture, kService}, {u"Record", u"Menu"}},
        BarRow{"RequestRecording1011", RUN_RECORDING | kS, CAPS_VIDEO, 4, {{IDM_STOP_RECORDING, -1}}, {u"Stop"}},
        // The request's kind decides, not the capture type.
        BarRow{"RequestKindOverTheType", kP | kS, CAPS_PHOTO, 1, {kCapture, kService}, {u"Record", u"Menu"}}),
    [](const testing::TestParamInfo<BarRow> &info) { return std::string(info.param.name); });

// No capture type matches no bar, so the update reports FALSE and must leave the old window alive.
// Destroying it before the choice is made would leave the user without soft keys.
TEST_F(MenuTest, WithoutACaptureTypeTheBarStays)
{
    ASSERT_TRUE(g_app.UpdateMenuBar());
    HWND bar = SHFindMenuBar(Main());
    g_app.captureCaps = 0;
    EXPECT_FALSE(g_app.UpdateMenuBar());
    EXPECT_EQ(SHFindMenuBar(Main()), bar);
    EXPECT_TRUE(IsWindow(bar));
}

TEST_F(MenuTest, TheLeftSoftKeyRunsItsCommand)
{
    ASSERT_TRUE(g_app.UpdateMenuBar());
    Pump();
    // Drops what building the bar and pumping have logged, so that the check below sees the key's
    // effect alone.
    CallLog::Get().ClearCalls();
    Press(VK_TSOFT1);
    EXPECT_EQ(CallLog::Get().CallsOf({"Shutter"}), (std::vector<std::string>{"Shutter()"}));
}

// Goes the whole way from the key through the open menu to the command. The menu opens with its
// first item highlighted, so one step down lands on 2063, the second profile, and Return switches
// to position 1.
TEST_F(MenuTest, TheRightSoftKeyOpensTheMainPopupWithTheProfiles)
{
    SetProfiles({Profile(0, CAPTURE_PHOTO, u"Day"), Profile(1, CAPTURE_VIDEO, u"Clip")});
    ASSERT_TRUE(g_app.UpdateMenuBar());
    Pump();
    Press(VK_TSOFT2);
    ASSERT_NE(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    HMENU menu = OpenedMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Describe(menu), "2062o 2063 - 2008 2040 - [2001 2002 2004 2006 2007] [2101o 2102 2103~ 2104 2108] "
                              "[2046o 2047 2048 2049 2050 - 2053 2054 2055] 2038 - 2013 2012 [2034 2035]");
    EXPECT_EQ(ItemText(menu, 0), u"Day");
    EXPECT_EQ(ItemText(menu, 1), u"Clip");
    EXPECT_EQ(ItemText(menu, 3), u"Profile settings...");
    // Chosen from the menu: the command reaches the window.
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_EQ(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    EXPECT_EQ(CallLog::Get().CallsOf({"SelectProfile"}), (std::vector<std::string>{"SelectProfile(0,1)"}));
}

// The zoom is changed after the bar was made. The mark on 2104 therefore proves that a submenu
// reads the settings when it opens, not when the bar is built.
TEST_F(MenuTest, ASubmenuIsPreparedAsItOpens)
{
    ASSERT_TRUE(g_app.UpdateMenuBar());
    Pump();
    g_app.prefs.zoomLevel = 16;
    Press(VK_TSOFT2);
    // Past the profile, its separator, the two settings and the second separator: Mode, then Zoom.
    for (int i = 0; i < 4; ++i) Press(VK_DOWN);
    Press(VK_RIGHT);
    ASSERT_EQ(handset::test::OpenMenuLevels().size(), 2u);
    EXPECT_EQ(Describe(OpenedMenu()), "2101 2102 2103~ 2104o 2108");
}

TEST_F(MenuTest, OpeningSuspendsTheDrawingAndTheGameApiAndDropsTheInput)
{
    // Must exist before the menu message is sent, so that the two timers started by it run on
    // virtual time.
    handset::test::VirtualClock clock;
    g_app.captureFlags.Set(CF_GAPI);
    handset::test::ClearGameApiCalls();
    // These two stand for input waiting in the queue when the menu opens. Left there, the shutter
    // command would run once the menu is gone.
    PostMessageW(Main(), WM_KEYDOWN, '1', 0);
    PostMessageW(Main(), WM_COMMAND, IDM_SHUTTER, 0);
    HMENU menus = LoadMenuW(GetModuleResourceInstance(), MAKEINTRESOURCEW(IDR_MENU_POPUPS));
    ASSERT_NE(menus, nullptr);
    // Sending the message by hand prepares the pop-up without opening it, so no menu loop takes
    // messages from the queue and the later look at it is exact.
    Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(menus, POPUP_MAIN)), 0);
    EXPECT_EQ(g_app.drawSuspended.load(), 1);
    EXPECT_EQ(handset::test::GameApiCalls(), (std::vector<std::string>{"GXSuspend"}));
    EXPECT_FALSE(g_app.captureFlags.Test(CF_GAPI));
    MSG left;
    EXPECT_FALSE(PeekMessageW(&left, Main(), 0, 0, PM_NOREMOVE));
    // The resume is tried after 200 ms, the repaint after 250 ms.
    EXPECT_FALSE(TimerFiresWithin(TIMER_GAPI_RESUME, 199));
    // The 199 ms before and this one make 200, the first moment the resume timer may fire. The
    // later 50 make 250 for the repaint. Each loop empties the queue of timer messages, so the
    // second sees new ones only.
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(1));
    bool resume = false, redraw = false;
    while (PeekMessageW(&left, Main(), WM_TIMER, WM_TIMER, PM_REMOVE)) resume |= left.wParam == TIMER_GAPI_RESUME;
    EXPECT_TRUE(resume);
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(50));
    while (PeekMessageW(&left, Main(), WM_TIMER, WM_TIMER, PM_REMOVE)) redraw |= left.wParam == TIMER_MENU_REDRAW;
    EXPECT_TRUE(redraw);
    DestroyMenu(menus);
}

// Preparing a menu deletes items that don't apply, and a deleted item can't come back in the same
// menu. The switch must therefore give the bar a fresh one, even though no camera is open to
// restart the preview.
TEST_F(MenuTest, AfterASwitchWithTheCameraClosedTheMenuStartsAfresh)
{
    // A photo profile's menu has no frame chooser; after the switch to a
    // frame profile the bar's menu is the resource's again.
    SetProfiles({Profile(0, CAPTURE_PHOTO, u"Day"), Profile(1, CAPTURE_FRAME_PHOTO, u"Framed")});
    SelectLikeTheCaptureModes();
    ASSERT_TRUE(g_app.UpdateMenuBar());
    Pump();
    Press(VK_TSOFT2);
    ASSERT_NE(OpenedMenu(), nullptr);
    EXPECT_EQ(GetMenuState(OpenedMenu(), IDM_CHOOSE_FRAME, MF_BYCOMMAND), kNone);
    // The same soft key closes the open pop-up, so the press after the switch opens it anew.
    Press(VK_TSOFT2);
    g_app.OnCommand(IDM_PROFILE_FIRST + 1, 0, 0);
    Pump();
    Press(VK_TSOFT2);
    ASSERT_NE(OpenedMenu(), nullptr);
    EXPECT_NE(GetMenuState(OpenedMenu(), IDM_CHOOSE_FRAME, MF_BYCOMMAND), kNone);
    EXPECT_NE(GetMenuState(OpenedMenu(), IDM_PROFILE_FIRST + 1, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

// ---- The pop-ups prepared --------------------------------------------------------------

struct PopupRow {
    const char *name;
    int popup;
    // Runs after SetUp, so it overrides the common state. Null means that the common state is what
    // the row tests.
    std::function<void()> prepare;
    std::string menu;
};

class PopupTable : public MenuTest, public testing::WithParamInterface<PopupRow> {};

// Prepares the same menu twice and expects the same text. A second pass that added the profiles
// again, or removed another item because positions had moved after the first removal, would fail
// here.
TEST_P(PopupTable, IsPreparedTheSameEveryTimeItOpens)
{
    const PopupRow &row = GetParam();
    if (row.prepare) row.prepare();
    HMENU menus = LoadMenuW(GetModuleResourceInstance(), MAKEINTRESOURCEW(IDR_MENU_POPUPS));
    ASSERT_NE(menus, nullptr);
    // The pop-up belongs to the loaded menu and goes with it in DestroyMenu, so it isn't destroyed
    // by itself.
    HMENU menu = GetSubMenu(menus, row.popup);
    g_app.OnInitMenuPopup(menu);
    EXPECT_EQ(Describe(menu), row.menu);
    g_app.OnInitMenuPopup(menu);
    EXPECT_EQ(Describe(menu), row.menu);
    DestroyMenu(menus);
}

const char kModes[] = "[2001 2002 2004 2006 2007]";
const char kPicture[] = "[2046o 2047 2048 2049 2050 - 2053 2054 2055]";
const char kTail[] = "2038 - 2013 2012 [2034 2035]";

// The main pop-up of a photo or video profile (no frame chooser, no flash).
std::string MainPopup(const std::string &profiles, const std::string &zoom)
{
    return profiles + "2008 2040 - " + kModes + " " + zoom + " " + kPicture + " " + kTail;
}

// The selection is a position in the list, not a profile's key number: with keys 1 and 4,
// selecting 1 marks the second item, 2063.
void Profiles(std::vector<CAPTUREPROFILE> profiles, DWORD selected)
{
    SetProfiles(profiles);
    g_app.SetSelection(SEL_PROFILE, selected);
}

void Request()
{
    g_app.runState.Set(RUN_SERVICE);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PopupTable,
    testing::Values(
        PopupRow{"OnePhotoProfileNoFlash", POPUP_MAIN, nullptr, MainPopup("2062o - ", "[2101o 2102 2103~ 2104 2108]")},
        PopupRow{"SixProfilesFlashOnFramePhoto", POPUP_MAIN,
                 [] {
                     // Six profiles take the ids 2062 to 2067, and selection 3 marks 2065.
                     Profiles({Profile(0, 0, u"A"), Profile(1, 0, u"B"), Profile(2, 1, u"C"), Profile(3, 3, u"D"),
                               Profile(4, 5, u"E"), Profile(5, 1, u"F")},
                              3);
                     SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO);
                     // This flag keeps the pop-up with 2060 and 2061 in the menu; without it the
                     // whole pop-up is gone. Flash mode 1 marks 2060.
                     g_app.captureFlags.Set(CF_FLASH);
                     g_app.SetSelection(SEL_FLASH_MODE, 1);
                     // Photo size 1 grays 2108 on top of 2103. Size 2, in a later row, grays 2104
                     // as well.
                     g_app.SetSelection(SEL_PHOTO_SIZE, 1);
                     // Level 6 belongs to 2102. The marks go by exact level, 1 for 2101 and 16 for
                     // 2104, so a level between them such as 11 marks nothing.
                     g_app.prefs.zoomLevel = 6;
                 },
                 "2062 2063 2064 2065o 2066 2067 - 2008 2040 - [2001 2002 2004 2006 2007] "
                 "[2101 2102o 2103~ 2104 2108~] [2046o 2047 2048 2049 2050 - 2053 2054 2055] [2060o 2061] "
                 "2038 - 2068 - 2013 2012 [2034 2035]"},
        PopupRow{"FlashOff", POPUP_MAIN,
                 [] { g_app.captureFlags.Set(CF_FLASH); },
                 "2062o - 2008 2040 - [2001 2002 2004 2006 2007] [2101o 2102 2103~ 2104 2108] "
                 "[2046o 2047 2048 2049 2050 - 2053 2054 2055] [2060 2061o] 2038 - 2013 2012 [2034 2035]"},
        PopupRow{"GapsInTheKeysKeepPositions", POPUP_MAIN,
                 [] { Profiles({Profile(1, 0, u"Day"), Profile(4, 1, u"Clip")}, 1); },
                 MainPopup("2062 2063o - ", "[2101o 2102 2103~ 2104 2108]")},
        PopupRow{"FramePhotoKeepsTheChooser", POPUP_MAIN, [] { SetType(CAPTURE_FRAME_PHOTO, CAPS_FRAME_PHOTO); },
                 "2062o - 2008 2040 - [2001 2002 2004 2006 2007] [2101o 2102 2103~ 2104 2108] "
                 "[2046o 2047 2048 2049 2050 - 2053 2054 2055] 2038 - 2068 - 2013 2012 [2034 2035]"},
        PopupRow{"FixedPhotoHasNo8x", POPUP_MAIN, [] { SetType(CAPTURE_FIXED_PHOTO, CAPS_FIXED_PHOTO); },
                 MainPopup("2062o - ", "[2101o 2102 2103~ 2104]")},
        PopupRow{"PhotoSize2", POPUP_MAIN, [] { g_app.SetSelection(SEL_PHOTO_SIZE, 2); },
                 MainPopup("2062o - ", "[2101o 2102 2103~ 2104~ 2108~]")},
        PopupRow{"VideoSize1", POPUP_MAIN,
                 [] {
                     SetType(CAPTURE_VIDEO, CAPS_VIDEO);
                     // For video the limits differ from those for photos: with size 1 no zoom item
                     // is grayed, not even 2103, which is gray in the photo rows.
                     g_app.SetSelection(SEL_VIDEO_SIZE, 1);
                     g_app.prefs.zoomLevel = 16;
                 },
                 MainPopup("2062o - ", "[2101 2102 2103 2104o 2108]")},
        PopupRow{"VideoSizeBeyondTheTwo", POPUP_MAIN,
                 [] {
                     SetType(CAPTURE_VIDEO, CAPS_VIDEO);
                     // A size past 1 grays 2102 and leaves the higher zooms enabled.
                     g_app.SetSelection(SEL_VIDEO_SIZE, 2);
                 },
                 MainPopup("2062o - ", "[2101o 2102~ 2103 2104 2108]")},
        PopupRow{"ZoomLevel11MarksNone", POPUP_MAIN, [] { g_app.prefs.zoomLevel = 11; },
                 MainPopup("2062o - ", "[2101 2102 2103~ 2104 2108]")},
        PopupRow{"Choice32WithItsSubChoice", POPUP_MAIN,
                 [] {
                     // Choice 32 takes the mark off the first group and puts one in the second, by
                     // sub-choice: 2 is 2053, 4 is 2054 and 8 is 2055.
                     g_app.prefs.choice = 32;
                     g_app.prefs.subChoice = 4;
                 },
                 "2062o - 2008 2040 - [2001 2002 2004 2006 2007] [2101o 2102 2103~ 2104 2108] "
                 "[2046 2047 2048 2049 2050 - 2053 2054o 2055] 2038 - 2013 2012 [2034 2035]"},
        PopupRow{"MessagingProfilesLeftOutInARequest", POPUP_SERVICE,
                 [] {
                     // The messaging profile is left out, but the ones after it keep their ids:
                     // position 2 stays 2064 rather than moving up to 2063, so the command still
                     // finds the right profile.
                     Profiles({Profile(0, 0, u"Day"), Profile(1, 1, u"Message", PROFILE_MESSAGING_VIDEO),
                               Profile(2, 1, u"Clip")},
                              0);
                     Request();
                     // Without bit 0x100 the item 2002 is grayed during the request; the next row
                     // has the bit and keeps it enabled.
                     g_app.videoCaps = CAPS_VIDEO & ~0x100u;
                 },
                 "2062o 2064 - 2008 2040 - [2001 2002~ 2004 2006 2007] [2101o 2102 2103~ 2104 2108] "
                 "[2046o 2047 2048 2049 2050 - 2053 2054 2055] 2038 - 2068 - 2013 2012 [2034 2035] - 1"},
        PopupRow{"ARequestWithTheMessagingCapability", POPUP_SERVICE,
                 [] {
                     Request();
                     g_app.videoCaps = CAPS_VIDEO;   // has 0x100
                 },
                 "2062o - 2008 2040 - [2001 2002 2004 2006 2007] [2101o 2102 2103~ 2104 2108] "
                 "[2046o 2047 2048 2049 2050 - 2053 2054 2055] 2038 - 2068 - 2013 2012 [2034 2035] - 1"},
        PopupRow{"OnlyMessagingProfilesInARequest", POPUP_SERVICE,
                 [] {
                     // With each profile left out, the separator after them goes too, so the menu
                     // doesn't start with a line.
                     Profiles({Profile(0, 1, u"Message", PROFILE_MESSAGING_VIDEO)}, 0);
                     Request();
                 },
                 "2008 2040 - [2001 2002 2004 2006 2007] [2101o 2102 2103~ 2104 2108] "
                 "[2046o 2047 2048 2049 2050 - 2053 2054 2055] 2038 - 2068 - 2013 2012 [2034 2035] - 1"},
        PopupRow{"AdjustWithChoice32", POPUP_ADJUST,
                 [] {
                     // In adjust mode the items 2053 to 2055 can be chosen only with choice 32.
                     // The row after this one has choice 1: the sub-choice keeps its mark, but all
                     // three are grayed.
                     g_app.runState.Set(RUN_ADJUST);
                     g_app.prefs.choice = 32;
                     g_app.prefs.subChoice = 8;
                 },
                 "2039 - 2053 2054 2055o - 2"},
        PopupRow{"AdjustWithAnotherChoice", POPUP_ADJUST, [] { g_app.runState.Set(RUN_ADJUST); },
                 "2039 - 2053o~ 2054~ 2055~ - 2"}),
    [](const testing::TestParamInfo<PopupRow> &info) { return std::string(info.param.name); });

} // namespace
} // namespace camdeck_test
