// Modal dialogs: templates, the order of their start, how they end, owners
// and activation, DWL_MSGRESULT, fonts, full-screen dialogs and scrolling.
#include "dialog_support.h"

#include "handset/test/msgbox.h"

#include <atomic>
#include <thread>

namespace uitest {
namespace {

// Runs modal dialogs from templates built in memory and checks what the dialog, its controls and
// its owner do from start to end. A test hands Run a template and a list of steps; the steps are
// called in turn with the open dialog, and the result that ended it comes back from Run. Handlers
// placed in the journal before Run answer chosen messages, and the messages recorded there are
// counted or filtered afterwards to check their order. Nested dialogs draw on the same list of
// steps, so a step may be called with the inner window. Steps write to locals by reference, which
// works because Run returns after the dialog has ended.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The static 10 is no tab stop, so a dialog made from this starts with the focus on 11. Tests that
// need to tell a chosen focus from the default one therefore use 12 or 13.
DialogBytes ThreeEdits()
{
    // The calls below chain because Control returns the builder itself; each one also raises the
    // item count in the template's header.
    DialogBytes t;
    t.Control(DLG_CLASS_STATIC, u"Name:", 10, kChild, 2, 2, 80, 10)
        .Control(DLG_CLASS_EDIT, u"one", 11, kChild | WS_TABSTOP, 2, 14, 80, 12)
        .Control(DLG_CLASS_EDIT, u"two", 12, kChild | WS_TABSTOP, 2, 28, 80, 12)
        .Control(DLG_CLASS_EDIT, u"three", 13, kChild | WS_TABSTOP, 2, 42, 80, 12);
    return t;
}

// Control 10 is no tab stop, 11 is disabled and 12 is not visible, which leaves 13 as the first
// control that can take the focus.
TEST_F(DialogTest, StartsInOrderAndFocusesTheFirstTabStop)
{
    DialogBytes t;
    t.Control(DLG_CLASS_STATIC, u"Label", 10, kChild, 2, 2, 80, 10)
        .Control(DLG_CLASS_EDIT, u"", 11, kChild | WS_TABSTOP | WS_DISABLED, 2, 14, 80, 12)
        .Control(DLG_CLASS_EDIT, u"", 12, WS_CHILD | WS_TABSTOP, 2, 28, 80, 12)  // hidden
        .Control(DLG_CLASS_EDIT, u"", 13, kChild | WS_TABSTOP, 2, 42, 80, 12);
    HWND fontAtInit = nullptr;
    int offered = 0, focused = 0;
    DialogJournal::Get().handlers[WM_INITDIALOG] = [&](HWND dialog, WPARAM wParam, LPARAM) -> INT_PTR {
        // Asked for inside WM_INITDIALOG, so a font sent to the controls after that message would
        // still read as null here.
        fontAtInit = reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, 13, WM_GETFONT, 0, 0));
        // wParam of WM_INITDIALOG is the control about to get the focus. Returning TRUE below
        // accepts it, and the first step then finds the focus on the same control.
        offered = GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
        EXPECT_FALSE(IsWindowVisible(dialog));
        return TRUE;
    };
    INT_PTR r = Run(t, {[&](HWND) { focused = GetDlgCtrlID(GetFocus()); }, End(5)});
    EXPECT_EQ(r, 5);
    EXPECT_EQ(DialogJournal::Get().Count(WM_INITDIALOG), 1);
    EXPECT_EQ(offered, 13);
    EXPECT_NE(fontAtInit, nullptr);  // the template font reached the controls first
    EXPECT_EQ(focused, 13);
}

// FALSE from WM_INITDIALOG tells the dialog to leave the focus alone. Had it still set the
// default, the step would read 11 instead of 12.
TEST_F(DialogTest, FalseFromInitLeavesTheFocusWhereTheProcedurePutIt)
{
    DialogBytes t = ThreeEdits();
    DialogJournal::Get().handlers[WM_INITDIALOG] = [](HWND dialog, WPARAM, LPARAM) -> INT_PTR {
        SetFocus(GetDlgItem(dialog, 12));
        return FALSE;
    };
    int focused = 0;
    Run(t, {[&](HWND) { focused = GetDlgCtrlID(GetFocus()); }, End(1)});
    EXPECT_EQ(focused, 12);
}

class EndInInitTest : public DialogTest, public ::testing::WithParamInterface<int> {};

// EndDialog is called while the dialog is still starting, and the list of steps is empty, so the
// loop must notice the end by itself. The result has to survive the rest of the start, including
// the TRUE that asks for the default focus.
TEST_P(EndInInitTest, EndsBeforeItShows)
{
    DialogJournal::Get().handlers[WM_INITDIALOG] = [](HWND dialog, WPARAM, LPARAM) -> INT_PTR {
        // GetParam is a static member of the test's parameter interface, so the lambda needs no
        // capture to reach it.
        EndDialog(dialog, GetParam());
        return TRUE;
    };
    EXPECT_EQ(Run(ThreeEdits(), {}), GetParam());
    EXPECT_EQ(DialogJournal::Get().Count(WM_ACTIVATE), 0);  // neither the dialog nor its owner
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetForegroundWindow(), owner_);
    EXPECT_TRUE(handset::test::OpenDialogs().empty());
}

// -1 is also what a refused template returns, so that case shows a procedure's own -1 coming
// through unchanged, while 1 and 2 show that the dialog really started.
INSTANTIATE_TEST_SUITE_P(Results, EndInInitTest, ::testing::Values(1, 2, -1));

TEST_F(DialogTest, DisablesAndDeactivatesTheOwnerWhileOpen)
{
    // Starts as true, the opposite of what is expected, so the test also fails if the step is not
    // run.
    bool ownerEnabled = true;
    HWND foreground = nullptr, dialogSeen = nullptr;
    INT_PTR r = Run(ThreeEdits(), {[&](HWND dialog) {
                                       ownerEnabled = IsWindowEnabled(owner_) != FALSE;
                                       foreground = GetForegroundWindow();
                                       dialogSeen = dialog;
                                   },
                                   End(IDOK)});
    EXPECT_EQ(r, IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(foreground, dialogSeen);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetForegroundWindow(), owner_);
    // The window must be gone by the time the call returns, not merely hidden.
    EXPECT_FALSE(IsWindow(dialogSeen));
    // The owner went inactive and came back, in that order.
    std::vector<WPARAM> ownerActivations;
    // The low word of WM_ACTIVATE's wParam holds the activation state; the high word tells whether
    // the window is minimized and is dropped before comparing.
    for (const Seen &s : DialogJournal::Get().seen)
        if (s.window == owner_ && s.message == WM_ACTIVATE) ownerActivations.push_back(LOWORD(s.wParam));
    EXPECT_EQ(ownerActivations, (std::vector<WPARAM>{WA_INACTIVE, WA_ACTIVE}));
}

// DestroyWindow skips EndDialog, so no result was given and IDCANCEL stands in for it. The owner
// must be enabled and in front again just as after an ordinary end.
TEST_F(DialogTest, DestroyedFromOutsideItsLoopItEndsWithCancel)
{
    EXPECT_EQ(Run(ThreeEdits(), {[](HWND dialog) { DestroyWindow(dialog); }}), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetForegroundWindow(), owner_);
}

// The program's dialogs closed by a message another thread sends to a hidden
// window: it is served inside the loop's wait, not dispatched by the loop,
// nothing is left to paint, and the dialog must still end at once. The sender
// posts WM_NULL once its send returned; a loop that ended by itself leaves it
// queued.
struct Doomed {
    // Static because CloserProc is a plain window procedure and can capture nothing; the test
    // fills both in before the message is sent.
    static inline HWND dialog = nullptr;
    static inline HWND owner = nullptr;
};

// Runs on the thread that created the closer window, which is the dialog's thread, although the
// message comes from another one.
LRESULT CALLBACK CloserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_USER + 3) return DefWindowProcW(window, message, wParam, lParam);
    ShowWindow(Doomed::dialog, SW_HIDE);
    DestroyWindow(Doomed::dialog);
    // Hiding and destroying the dialog uncovers the owner. Clearing its update region keeps a
    // WM_PAINT from waking the loop, which would hide a loop that fails to notice the end.
    ValidateRect(Doomed::owner, nullptr);
    return 0;
}

TEST_F(DialogTest, DestroyedFromASendServedInItsWaitItEndsWithoutAnotherMessage)
{
    WNDCLASSW c{};
    c.lpfnWndProc = CloserProc;
    c.lpszClassName = u"Closer";
    ASSERT_NE(RegisterClassW(&c), 0);
    // Created without WS_VISIBLE and on this thread, so a send from the other thread is served
    // when this thread waits for or looks at messages.
    HWND closer = CreateWindowExW(0, u"Closer", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(closer);
    Doomed::owner = owner_;
    // Taken here because the same call inside the sender would give the sender's own id.
    const DWORD dialogThread = GetCurrentThreadId();
    std::thread sender;
    std::atomic<bool> sent{false};
    INT_PTR r = Run(ThreeEdits(), {[&](HWND dialog) {
                        // No more steps: the loop goes on to wait for messages.
                        handset::test::ClearDialogScript();
                        Doomed::dialog = dialog;
                        // Started from within a step so that the dialog is already open when the
                        // send arrives. The atomic is captured by reference, which holds because
                        // the thread is joined before the test returns.
                        sender = std::thread([closer, dialogThread, &sent] {
                            SendMessageW(closer, WM_USER + 3, 0, 0);
                            PostThreadMessageW(dialogThread, WM_NULL, 0, 0);
                            // Set after the post, so once the test sees it the WM_NULL is already
                            // in the queue. The wait that follows peeks with PM_NOREMOVE, which
                            // serves sent messages but leaves posted ones in place.
                            sent = true;
                        });
                    }});
    // Serve the send should the dialog have ended without it.
    MSG msg;
    while (!sent) PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    sender.join();
    EXPECT_EQ(r, IDCANCEL);
    // The loop would have had to take the sender's message off the queue to get another turn, so
    // finding it here shows that the end was noticed straight after the send.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_NULL, WM_NULL, PM_REMOVE)) << "the loop waited for another message";
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, 0xFFFF, PM_NOREMOVE)) << "a wake-up was left behind";
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

// The owner is destroyed while the dialog it owns is running. The call must still return, and
// nothing is asked of the owner afterwards because its window no longer exists.
TEST_F(DialogTest, TheOwnerGoingTakesTheDialogWithIt)
{
    EXPECT_EQ(Run(ThreeEdits(), {[&](HWND) { DestroyWindow(owner_); }}), IDCANCEL);
}

TEST_F(DialogTest, DamagedTemplatesGiveMinusOne)
{
    DialogBytes t = ThreeEdits();
    // Read within the resource's size: cut anywhere, the template is refused.
    for (std::size_t keep : {std::size_t{10}, std::size_t{20}, std::size_t{40}, t.bytes.size() - 2}) {
        // With the 18-byte header, 10 bytes end inside it and 20 end after the menu word. The
        // title "Test" fills bytes 22 to 31 and the point size 32 and 33, so 40 ends inside the
        // font's name. Dropping the last 2 bytes removes the creation data count of the last
        // control.
        std::vector<BYTE> bytes(t.bytes.begin(), t.bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_EQ(handset::test::DialogBoxFromBytes(nullptr, bytes.data(), bytes.size(), owner_, RecordingDialogProc,
                                                    0),
                  -1)
            << keep;
    }
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner_, RecordingDialogProc, 0), -1);
    // The refusal has to come before the procedure is sent WM_INITDIALOG, and the owner must not
    // be left disabled.
    EXPECT_EQ(DialogJournal::Get().Count(WM_INITDIALOG), 0);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(DialogTest, TemplatesOutsideTheSubsetFailLoudly)
{
    bool aborts = handset::test::UnsupportedAborts();
    // Without this an unsupported template would abort the test program instead of returning -1.
    // The earlier setting is put back at the end, and the checks between are EXPECTs, so a failed
    // one does not skip that.
    handset::test::SetUnsupportedAborts(false);
    // Three templates follow, each with a single thing outside the subset: the dialog's own style,
    // a control's class, then a button's kind.
    DialogBytes withChildStyle(u"x", WS_CHILD | DS_SETFONT);
    EXPECT_EQ(Run(withChildStyle, {}), -1);
    DialogBytes unknownAtom;
    unknownAtom.Control(0x0085, u"", 1, kChild, 0, 0, 10, 10);  // a combo box
    EXPECT_EQ(Run(unknownAtom, {}), -1);
    DialogBytes pushButton;
    pushButton.Control(DLG_CLASS_BUTTON, u"Go", 1, kChild | 0x0001 /* BS_DEFPUSHBUTTON */, 0, 0, 10, 10);
    EXPECT_EQ(Run(pushButton, {}), -1);
    handset::test::SetUnsupportedAborts(aborts);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

// The outer dialog opens the inner one from its WM_COMMAND handler, so the inner loop runs inside
// a message of the outer. One list of steps serves both: the first runs in the outer dialog, the
// second in the inner and the third in the outer again.
TEST_F(DialogTest, NestedDialogsDeactivateAndReactivateTheOuterOneAndItsFocus)
{
    HWND outer = nullptr, inner = nullptr;
    int outerFocusAfter = 0;
    bool outerEnabledMeanwhile = true;
    DialogJournal::Get().handlers[WM_COMMAND] = [&](HWND dialog, WPARAM wParam, LPARAM) -> INT_PTR {
        // The journal's handler serves both dialogs, so the window is compared as well as the
        // command; the inner dialog must not open another.
        if (wParam == 100 && dialog == outer) {
            DialogBytes t = ThreeEdits();
            // Does not return until the second step has ended the inner dialog with 7, a value the
            // outer one does not use.
            INT_PTR r = DialogBoxIndirectParamW(nullptr, t.Template(), dialog, RecordingDialogProc, 0);
            EXPECT_EQ(r, 7);
            return TRUE;
        }
        return FALSE;
    };
    Run(ThreeEdits(),
        {[&](HWND dialog) {
             outer = dialog;
             SetFocus(GetDlgItem(dialog, 12));
             // Posted rather than sent, so this step is finished before the inner dialog opens and
             // asks for the next one.
             PostMessageW(dialog, WM_COMMAND, 100, 0);
         },
         [&](HWND dialog) {
             inner = dialog;
             outerEnabledMeanwhile = IsWindowEnabled(outer) != FALSE;
             EndDialog(dialog, 7);
         },
         [&](HWND dialog) {
             EXPECT_EQ(dialog, outer);
             outerFocusAfter = GetDlgCtrlID(GetFocus());
             EndDialog(dialog, 1);
         }});
    EXPECT_NE(inner, outer);
    EXPECT_FALSE(outerEnabledMeanwhile);
    // 12 was set by hand in the first step; 11 here would mean that the dialog had chosen its
    // first tab stop again instead of restoring the focus.
    EXPECT_EQ(outerFocusAfter, 12);
    std::vector<std::pair<HWND, WPARAM>> activations;
    for (const Seen &s : DialogJournal::Get().seen)
        if (s.message == WM_ACTIVATE && (s.window == outer || s.window == inner))
            activations.emplace_back(s.window, LOWORD(s.wParam));
    // Whichever window loses the activation hears of it before the other gains it. The last entry
    // is the outer dialog's own end; the owner's messages are filtered out above.
    std::vector<std::pair<HWND, WPARAM>> expected{{outer, WA_ACTIVE}, {outer, WA_INACTIVE}, {inner, WA_ACTIVE},
                                                  {inner, WA_INACTIVE}, {outer, WA_ACTIVE}, {outer, WA_INACTIVE}};
    EXPECT_EQ(activations, expected);
}

// Run twice, with the focus on 13 before the dialog is left. When the procedure returns FALSE for
// WM_ACTIVATE the dialog restores 13; when it returns TRUE its own choice of 11 must stand.
TEST_F(DialogTest, FocusComesBackUnlessTheProcedureHandledActivation)
{
    for (bool handles : {false, true}) {
        // The second pass starts from an empty journal, so no handler or message of the first one
        // carries over.
        DialogJournal::Get().Clear();
        DialogJournal::Get().handlers[WM_ACTIVATE] = [handles](HWND dialog, WPARAM wParam, LPARAM) -> INT_PTR {
            // Acts on gaining the activation and not on losing it, so the focus is not moved while
            // the dialog is being left.
            if (handles && LOWORD(wParam) != WA_INACTIVE) SetFocus(GetDlgItem(dialog, 11));
            return handles;
        };
        int focus = 0;
        Run(ThreeEdits(), {[](HWND dialog) { SetFocus(GetDlgItem(dialog, 13)); },
                           [this](HWND) { SetActiveWindow(owner_); },  // away and back
                           [](HWND dialog) { SetActiveWindow(dialog); },
                           [&](HWND) { focus = GetDlgCtrlID(GetFocus()); }, End(1)});
        EXPECT_EQ(focus, handles ? 11 : 13) << "handles " << handles;
    }
}

struct ResultCase {
    const char *name;
    // What the dialog procedure returns, TRUE meaning that it handled the message.
    INT_PTR handled;
    LONG_PTR msgResult;  // set by the procedure, -1 for none
    // What SendMessageW must return to the code that sent the WM_NOTIFY.
    LRESULT sender;
};

class MessageResultTest : public DialogTest, public ::testing::WithParamInterface<ResultCase> {};

// A dialog procedure's return value says whether it handled the message, not what the answer is.
// In the case "TrueWithResult" it stores 1 and returns TRUE, so the sender gets 1; in
// "FalseWithResult" the same 1 is stored but FALSE leads to the default answer, 0.
TEST_P(MessageResultTest, TrueHandsTheSenderDwlMsgResult)
{
    const ResultCase c = GetParam();
    DialogJournal::Get().handlers[WM_NOTIFY] = [c](HWND dialog, WPARAM, LPARAM) -> INT_PTR {
        EXPECT_EQ(GetWindowLongW(dialog, DWL_MSGRESULT), 0);  // reset before each call
        if (c.msgResult >= 0) SetWindowLongW(dialog, DWL_MSGRESULT, c.msgResult);
        return c.handled;
    };
    // A value that none of the cases expects, so a send that did not happen cannot pass for an
    // answer.
    LRESULT answer = -99;
    Run(ThreeEdits(), {[&](HWND dialog) {
                           // Leaves a stale 42 behind, so the zero the handler checks for proves a
                           // reset and not just a value that had not been touched yet.
                           SetWindowLongW(dialog, DWL_MSGRESULT, 42);
                           NMHDR header{GetDlgItem(dialog, 11), 11, 0};
                           answer = SendMessageW(dialog, WM_NOTIFY, 11, reinterpret_cast<LPARAM>(&header));
                       },
                       End(1)});
    EXPECT_EQ(answer, c.sender);
}

// The last argument names the cases after their field; the test library accepts letters and digits
// there, so the names hold no spaces.
INSTANTIATE_TEST_SUITE_P(Answers, MessageResultTest,
                         ::testing::Values(ResultCase{"BareTrue", TRUE, -1, 0},
                                           ResultCase{"TrueWithResult", TRUE, 1, 1},
                                           ResultCase{"FalseWithResult", FALSE, 1, 0},
                                           ResultCase{"FalseAlone", FALSE, -1, 0}),
                         [](const auto &info) { return info.param.name; });

TEST_F(DialogTest, ControlsByIdAndTheirTexts)
{
    DialogBytes t = ThreeEdits();
    t.Control(DLG_CLASS_BUTTON, u"Sound", 20, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 2, 56, 80, 12);
    Run(t, {[](HWND dialog) {
                EXPECT_TRUE(SetDlgItemTextW(dialog, 12, u"changed"));
                WCHAR text[260];
                // The count leaves out the terminating null: "changed" has 7 characters.
                EXPECT_EQ(GetDlgItemTextW(dialog, 12, text, 260), 7u);
                EXPECT_EQ(std::u16string(text), u"changed");
                EXPECT_EQ(GetDlgItemTextW(dialog, 99, text, 260), 0u);  // no such control
                // A missing control must also empty the buffer, which still holds "changed" from
                // the call before.
                EXPECT_EQ(text[0], 0);
                // Control 10 is the static with the text "Name:", 5 characters long.
                EXPECT_EQ(SendDlgItemMessageW(dialog, 10, WM_GETTEXTLENGTH, 0, 0), 5);
                EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_UNCHECKED);
                EXPECT_TRUE(CheckDlgButton(dialog, 20, BST_CHECKED));
                EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_CHECKED);
            },
            End(1)});
    EXPECT_TRUE(DialogJournal::Get().Commands().empty() ||
                DialogJournal::Get().Commands().back().second != BN_CLICKED);  // BM_SETCHECK does not notify
}

TEST_F(DialogTest, ControlsCarryTheTemplateFontAndGetObjectOfNullWritesNothing)
{
    DialogBytes t(u"Fonts", WS_POPUP | DS_SETFONT, 120, 140, 9, u"Nina");
    t.Control(WC_LISTVIEWW, u"", 30, kChild | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 2, 2, 100, 60);
    LOGFONTW font{};
    LOGFONTW untouched;
    // A known pattern in the whole structure makes a write by the call on a null handle show up.
    std::memset(&untouched, 0x5A, sizeof untouched);
    int nullResult = -1;
    Run(t, {[&](HWND dialog) {
                auto f = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, 30, WM_GETFONT, 0, 0));
                // Inside a step an ASSERT leaves just the lambda, so the step after it still ends
                // the dialog.
                ASSERT_NE(f, nullptr);
                ASSERT_EQ(GetObjectW(f, sizeof font, &font), static_cast<int>(sizeof font));
                EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), f);
                nullResult = GetObjectW(nullptr, sizeof untouched, &untouched);
            },
            End(1)});
    EXPECT_EQ(std::u16string(font.lfFaceName), u"Nina");
    // 9 * 96 / 72 = 12. The minus sign asks for that height for the characters themselves, without
    // the cell's internal leading.
    EXPECT_EQ(font.lfHeight, -12);  // 9 points at 96 pixels per inch
    EXPECT_EQ(nullResult, 0);
    EXPECT_EQ(untouched.lfHeight, static_cast<LONG>(0x5A5A5A5A));
}

// The dialog is resized during WM_INITDIALOG, before it shows, and the first step then compares
// its rectangle with the work area side by side.
TEST_F(DialogTest, FullScreenCoversTheWorkAreaAndTheTitleIsTheWindowText)
{
    RECT work{}, rect{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    DialogJournal::Get().handlers[WM_INITDIALOG] = [&](HWND dialog, WPARAM, LPARAM) -> INT_PTR {
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
        EXPECT_TRUE(SHInitDialog(&info));
        SetWindowTextW(dialog, u"Settings");
        return TRUE;
    };
    WCHAR title[32] = {};
    Run(ThreeEdits(), {[&](HWND dialog) {
                           GetWindowRect(dialog, &rect);
                           // Read through the foreground window and not the step's argument, so it
                           // also shows that the dialog is in front.
                           GetWindowTextW(GetForegroundWindow(), title, 32);
                       },
                       End(1)});
    EXPECT_EQ(rect.left, work.left);
    EXPECT_EQ(rect.top, work.top);
    EXPECT_EQ(rect.right, work.right);
    EXPECT_EQ(rect.bottom, work.bottom);
    EXPECT_EQ(std::u16string(title), u"Settings");

    // Aborting is switched off for the one call whose flags are outside the subset, so that it
    // returns FALSE.
    bool aborts = handset::test::UnsupportedAborts();
    handset::test::SetUnsupportedAborts(false);
    SHINITDLGINFO other{SHIDIM_FLAGS, owner_, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
    EXPECT_FALSE(SHInitDialog(&other));
    handset::test::SetUnsupportedAborts(aborts);
    // The flags are the accepted ones here; what must be refused is the window, the owner being no
    // dialog.
    SHINITDLGINFO notADialog{SHIDIM_FLAGS, owner_, SHIDIF_SIZEDLGFULLSCREEN};
    EXPECT_FALSE(SHInitDialog(&notADialog));
}

TEST_F(DialogTest, AScrollingDialogMovesItsControlsToShowTheFocus)
{
    // Controls far below the dialog's bottom; WS_VSCROLL brings each into view.
    DialogBytes t(u"Long", WS_POPUP | DS_SETFONT | WS_VSCROLL, 100, 60);
    // The dialog is 60 units high and the second control starts at 200, so it cannot be seen
    // without scrolling.
    t.Control(DLG_CLASS_EDIT, u"", 1, kChild | WS_TABSTOP, 2, 2, 80, 12)
        .Control(DLG_CLASS_EDIT, u"", 2, kChild | WS_TABSTOP, 2, 200, 80, 12);
    RECT low{}, clientRect{};
    POINT origin{};
    Run(t, {Press(VK_DOWN),
            [&](HWND dialog) {
                EXPECT_EQ(GetDlgCtrlID(GetFocus()), 2);
                GetWindowRect(GetDlgItem(dialog, 2), &low);
                GetClientRect(dialog, &clientRect);
                // The origin starts at 0, 0, so this yields the client area's top left corner on
                // the screen. Window rectangles are in screen coordinates, and subtracting it
                // makes them comparable with the client rectangle.
                ClientToScreen(dialog, &origin);
            },
            Press(VK_DOWN),
            [](HWND dialog) {
                RECT first{};
                POINT o{};
                GetWindowRect(GetDlgItem(dialog, 1), &first);
                ClientToScreen(dialog, &o);
                // The second press goes from the last tab stop round to the first, so the dialog
                // has to scroll up again.
                EXPECT_GE(first.top - o.y, 0);  // back at the top
            },
            End(1)});
    EXPECT_LE(low.bottom - origin.y, clientRect.bottom);
    EXPECT_GE(low.top - origin.y, 0);
}

TEST_F(DialogTest, RepositionKeepsTheDialogInTheWorkArea)
{
    RECT work{}, rect{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    DialogBytes small(u"Small", WS_POPUP | DS_SETFONT, 60, 40);
    Run(small, {[&](HWND dialog) {
                           // Moves the dialog low on the screen; the two zeros are a size that
                           // SWP_NOSIZE ignores. DM_REPOSITION then has to bring it back inside
                           // the work area.
                           SetWindowPos(dialog, nullptr, 50, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                           SendMessageW(dialog, DM_REPOSITION, 0, 0);
                           GetWindowRect(dialog, &rect);
                       },
                       End(1)});
    EXPECT_LE(rect.bottom, work.bottom);
    EXPECT_GE(rect.top, work.top);
}

// The box has Yes and No but no Cancel, and its cancel answer is IDNO. EndDialog succeeds, yet the
// IDYES passed to it is not what MessageBoxW returns.
TEST_F(DialogTest, EndDialogOnAMessageBoxGivesItsCancelAnswer)
{
    handset::test::MessageBoxHook hook;
    bool ended = false;
    handset::test::SetMessageBoxResponder([&](const handset::test::MessageBoxRecord &) {
        HWND box = FindWindowW(u"Dialog", u"Question");
        ended = EndDialog(box, IDYES) != FALSE;
        return 0;  // left to its keys: EndDialog ends it
    });
    EXPECT_EQ(MessageBoxW(owner_, u"Delete?", u"Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The responder holds a reference to a local of this test, so it must not outlive it.
    handset::test::ClearMessageBoxResponder();
    EXPECT_TRUE(ended);
}

// The owner is an ordinary window, so the call fails with an error code and changes nothing that
// the test could wait for.
TEST_F(DialogTest, EndDialogRefusesWhatIsNoDialog)
{
    EXPECT_FALSE(EndDialog(owner_, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINDOW_NOT_DIALOG));
}

TEST_F(DialogTest, TheDialogsClassIsTheOneProgramsLookFor)
{
    WCHAR name[16] = {};
    Run(ThreeEdits(), {[&](HWND dialog) {
                           GetClassNameW(dialog, name, 16);
                           // Spelled in lower case on purpose of the check: class names are found
                           // without regard to case, while GetClassNameW below gives the
                           // registered spelling.
                           EXPECT_EQ(FindWindowW(u"dialog", nullptr), dialog);
                           EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner_);
                       },
                       End(1)});
    EXPECT_EQ(std::u16string(name), u"Dialog");
}

} // namespace
} // namespace uitest
