// Modal dialogs from the program's templates with their soft-key bars: how
// each way of ending them ends them, and the bar's place and life.
#include "uidemo_support.h"

#include "handset/test/menus.h"

namespace uitest {
namespace {

// Runs modal dialogs through RunTemplate, which takes a template, a bar and a list of steps, and
// checks what the dialog returned and which messages it saw. DialogJournal ties the two sides
// together: handlers stored in it before the run answer the dialog's messages, and its record is
// read after the run. Dialog and bar are gone once RunTemplate returns, so anything about live
// windows is captured inside a step and compared later.
struct EndCase {
    const char *name;
    UINT dialog;
    // When true, Back reaches the dialog as WM_HOTKEY for press and release instead of turning
    // into IDCANCEL.
    bool overrideBack;
    // Pressed in order, one step per key; the last one has to end the dialog, because no closing
    // step is added.
    std::vector<UINT> keys;
    INT_PTR result;
    std::vector<std::pair<WORD, WORD>> commands;  // WM_COMMAND (id, code) the dialog saw
    std::vector<LPARAM> hotKeys;                  // WM_HOTKEY lParams the dialog saw
};

class DialogEndTest : public ProgramDialogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DialogEndTest, EndsAsTheKeysSay)
{
    const EndCase c = GetParam();
    EndOnOkAndCancel();
    // As the About box does: a release of Back closes, a press does nothing.
    DialogJournal::Get().handlers[WM_HOTKEY] = [](HWND dialog, WPARAM, LPARAM lParam) -> INT_PTR {
        // The low word of lParam holds the modifiers and the high word the key. A press comes as
        // MAKELPARAM(0, VK_TBACK) and fails the MOD_KEYUP test, so the dialog is still there to
        // see the release, which ends it with IDOK.
        if (HIWORD(lParam) == VK_TBACK && (LOWORD(lParam) & MOD_KEYUP)) EndDialog(dialog, IDOK);
        // TRUE marks the message as handled, for the press as well.
        return TRUE;
    };
    std::vector<handset::test::DialogStep> steps;
    for (UINT key : c.keys) steps.push_back(Press(key));
    INT_PTR result = RunTemplate(c.dialog, IDR_BAR_OKCANCEL, c.overrideBack, steps);
    EXPECT_EQ(result, c.result);
    // The whole list is compared, so a second command or a nonzero notification code fails the
    // case. With Back taken over the list has to be empty: the hot keys replace the command.
    EXPECT_EQ(DialogJournal::Get().Commands(), c.commands);
    std::vector<LPARAM> hotKeys;
    for (const Seen &s : DialogJournal::Get().Of(WM_HOTKEY)) {
        EXPECT_EQ(s.wParam, 0u);
        hotKeys.push_back(s.lParam);
    }
    EXPECT_EQ(hotKeys, c.hotKeys);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogEndTest,
    ::testing::Values(
        // wParam is exactly the id: code 0, lParam 0.
        EndCase{"LeftSoftKeyIsOk", IDD_LISTS, false, {VK_TSOFT1}, IDOK, {{IDOK, 0}}, {}},
        EndCase{"RightSoftKeyIsCancel", IDD_LISTS, false, {VK_TSOFT2}, IDCANCEL, {{IDCANCEL, 0}}, {}},
        EndCase{"BackCancelsADialog", IDD_LISTS, false, {VK_TBACK}, IDCANCEL, {{IDCANCEL, 0}}, {}},
        EndCase{"BackTakenOverNotifiesOnPressAndRelease",
                IDD_LISTS,
                true,
                {VK_TBACK},
                IDOK,
                {},
                {MAKELPARAM(0, VK_TBACK), MAKELPARAM(MOD_KEYUP, VK_TBACK)}},
        // In an edit Back erases first; the action key then confirms.
        EndCase{"BackInAnEditErasesInstead", IDD_FORM, false, {VK_TBACK, VK_TACTION}, IDOK, {{IDOK, 0}}, {}}),
    [](const auto &info) { return info.param.name; });

TEST_F(ProgramDialogTest, EndDialogInInitDialogEndsBeforeTheBarShows)
{
    // The step list is empty, so only the callback run during initialization can end this dialog,
    // and its value 2 must come back as the result.
    INT_PTR r = RunTemplate(IDD_FORM, IDR_BAR_OKCANCEL, false, {},
                            [](HWND dialog) { EndDialog(dialog, 2); });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(FindWindowW(SOFTKEY_BAR_CLASS, nullptr), nullptr);  // it went with the dialog
    // No activation was recorded, so the dialog ended before it was ever brought to the front.
    EXPECT_EQ(DialogJournal::Get().Count(WM_ACTIVATE), 0);
}

TEST_F(ProgramDialogTest, DestroyedFromOutsideItEndsWithCancel)
{
    // Nothing calls EndDialog here. The modal loop has to notice that its window is gone and
    // return IDCANCEL rather than wait for a result.
    EXPECT_EQ(RunTemplate(IDD_FORM, IDR_BAR_OKCANCEL, false, {[](HWND dialog) { DestroyWindow(dialog); }}), IDCANCEL);
}

TEST_F(ProgramDialogTest, TheBarLiesOverTheSoftKeyAreaOwnedByTheDialog)
{
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT work{}, barRect{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Filled in while the dialog runs; the handles are compared only as values afterwards, since
    // their windows no longer exist.
    HWND found = nullptr, owner = nullptr, foreground = nullptr, dialogSeen = nullptr;
    std::vector<handset::test::BarButtonInfo> buttons;
    RunTemplate(IDD_LISTS, IDR_BAR_OKCANCEL, false,
                {[&](HWND dialog) {
                     dialogSeen = dialog;
                     found = FindWindowW(SOFTKEY_BAR_CLASS, nullptr);
                     owner = GetWindow(found, GW_OWNER);
                     foreground = GetForegroundWindow();
                     GetWindowRect(found, &barRect);
                     buttons = handset::test::BarButtons(found);
                     // The lookup by dialog and the search by window class have to reach the same
                     // bar.
                     EXPECT_EQ(SHFindMenuBar(dialog), found);
                     EXPECT_TRUE(IsWindowVisible(found));
                 },
                 End(1)});
    EXPECT_EQ(found, bar_);
    EXPECT_EQ(owner, dialogSeen);
    EXPECT_EQ(foreground, dialogSeen);  // the bar is never activated
    // The bar fills the strip that the work area leaves free: from the work area's bottom edge
    // down to the bottom of the screen.
    EXPECT_EQ(barRect.top, work.bottom);
    EXPECT_EQ(barRect.bottom, screen.bottom);
    EXPECT_EQ(barRect.right, screen.right);
    // Stops the test here if the count is wrong, because the lines below index both buttons.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].label, u"OK");
    EXPECT_EQ(buttons[1].label, u"Cancel");
    EXPECT_EQ(buttons[1].command, IDCANCEL);
    // The test never destroys the bar itself; it has to go together with the dialog that owns it.
    EXPECT_FALSE(IsWindow(bar_));
}

TEST_F(ProgramDialogTest, AHiddenButtonIgnoresItsKeyAndTheNewestBarTakesTheKeys)
{
    EndOnOkAndCancel();
    INT_PTR r = RunTemplate(IDD_LISTS, IDR_BAR_OKCANCEL, false,
                            {[this](HWND) {
                                 TBBUTTONINFOW info{};
                                 info.cbSize = TBBUTTONINFO_SIZE32;
                                 // Only the fields named in the mask are written, so the button
                                 // keeps its command id while its state and text change.
                                 info.dwMask = TBIF_STATE | TBIF_TEXT;
                                 // Replaces the whole state, so the button is left hidden and
                                 // without the enabled flag.
                                 info.fsState = TBSTATE_HIDDEN;
                                 WCHAR blank[] = u" ";
                                 info.pszText = blank;
                                 // wParam picks the button by command id, not by position. The
                                 // call is expected to give 0 for the existing button and -1 for
                                 // the unknown id 77, so zero does not mean failure here.
                                 EXPECT_EQ(SendMessageW(bar_, TB_SETBUTTONINFO, IDOK, reinterpret_cast<LPARAM>(&info)),
                                           0);
                                 EXPECT_EQ(SendMessageW(bar_, TB_SETBUTTONINFO, 77, reinterpret_cast<LPARAM>(&info)),
                                           -1);
                                 EXPECT_TRUE(DrawMenuBar(bar_));
                             },
                             Press(VK_TSOFT1),  // hidden: nothing
                             [](HWND dialog) {
                                 // A second bar: the newest one takes the keys.
                                 StartFullScreen(dialog, IDR_BAR_MENU, false);
                             },
                             Press(VK_TSOFT1)});  // the new bar's "Done" is IDOK
    EXPECT_EQ(r, IDOK);
    // Two presses of the left soft key give one command: the first meets the hidden button, and
    // the second goes to the newer bar.
    EXPECT_EQ(DialogJournal::Get().Commands(), (std::vector<std::pair<WORD, WORD>>{{IDOK, 0}}));
}

TEST_F(ProgramDialogTest, AMenuFromADialogsBarRunsInsideTheDialogsLoop)
{
    std::vector<WORD> commands;
    bool menuGoneAtCommand = false;
    // The handler answers each command itself, so the dialog stays open until IDM_PHOTO arrives.
    DialogJournal::Get().handlers[WM_COMMAND] = [&](HWND dialog, WPARAM wParam, LPARAM) -> INT_PTR {
        commands.push_back(LOWORD(wParam));
        // Looked up at the moment the command arrives; after the run the menu would be gone in
        // either case and the check would prove nothing.
        menuGoneAtCommand = FindWindowW(MENU_WINDOW_CLASS, nullptr) == nullptr;
        if (LOWORD(wParam) == IDM_PHOTO) EndDialog(dialog, 9);
        return TRUE;
    };
    HWND owner = nullptr;
    INT_PTR r = RunTemplate(IDD_LISTS, IDR_BAR_MENU, false,
                            {Press(VK_TSOFT2),
                             [&](HWND dialog) {
                                 auto levels = handset::test::OpenMenuLevels();
                                 // A failed ASSERT leaves only this step's lambda, not the test.
                                 // The remaining steps still run, and owner stays null for the
                                 // check after the run.
                                 ASSERT_EQ(levels.size(), 1u);
                                 owner = GetWindow(levels[0].window, GW_OWNER);
                                 EXPECT_EQ(GetForegroundWindow(), dialog);
                             },
                             Press(VK_TACTION)});
    // The value 9 comes only from the command handler, so the menu's command was delivered while
    // the dialog's own loop was still running.
    EXPECT_EQ(r, 9);
    EXPECT_NE(owner, nullptr);
    EXPECT_EQ(commands, (std::vector<WORD>{IDM_PHOTO}));
    EXPECT_TRUE(menuGoneAtCommand);
}

TEST_F(ProgramDialogTest, AMissingBarOrMenuFailsTheBar)
{
    // Bar id 0 runs the dialog without a bar, which is why the search at the end of the step can
    // expect to find none.
    RunTemplate(IDD_LISTS, 0, false,
                {[](HWND dialog) {
                     SHMENUBARINFO info{};
                     info.cbSize = sizeof info;
                     info.hwndParent = dialog;
                     // An id for which no bar is expected to exist. The call must then report
                     // failure and leave hwndMB null.
                     info.nToolBarId = 9999;
                     info.hInstRes = Instance();
                     EXPECT_FALSE(SHCreateMenuBar(&info));
                     EXPECT_EQ(info.hwndMB, nullptr);
                     EXPECT_EQ(SHFindMenuBar(dialog), nullptr);
                 },
                 End(1)});
}

TEST_F(ProgramDialogTest, WithoutABarTheKeysArriveAsKeyMessages)
{
    std::vector<WPARAM> keys;
    // Records the keys in order of arrival. None of them ends the dialog, not even Back, so the
    // closing step does that.
    DialogJournal::Get().handlers[WM_KEYDOWN] = [&](HWND, WPARAM wParam, LPARAM) -> INT_PTR {
        keys.push_back(wParam);
        return TRUE;
    };
    // No control has the focus: the keys go to the dialog itself.
    RunTemplate(IDD_HTML, 0, false, {Press(VK_TSOFT1), Press(VK_TSOFT2), Press(VK_TBACK), End(1)});
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_TSOFT1, VK_TSOFT2, VK_TBACK}));
}

} // namespace
} // namespace uitest
