// The controls of the program's templates, driven by keys and messages:
// their messages, their notifications and the dialog manager's routing.
#include "uidemo_support.h"

#include <string>

namespace uitest {
namespace {

// Notifications the dialog saw, as text: "LBN_SELCHANGE 16", "UDN 15 0 +1".
struct Notes {
    // Entries stay in order of arrival, so a test that compares the whole vector checks the order
    // and the number of notifications as well as their kind.
    std::vector<std::string> seen;
    void Add(const std::string &s) { seen.push_back(s); }
};

// A code without a name here comes out as its decimal number, so an unexpected notification still
// shows up in a failed comparison instead of being lost.
std::string Code(WORD code)
{
    switch (code) {
    case LBN_SELCHANGE: return "LBN_SELCHANGE";
    case LBN_SETFOCUS: return "LBN_SETFOCUS";
    case LBN_KILLFOCUS: return "LBN_KILLFOCUS";
    default: return std::to_string(code);
    }
}

// Each entry is a null-terminated string whose pointer travels in lParam. The return values are
// dropped, so a failed add shows only later, in a wrong selection or count.
void Fill(HWND dialog, int id, std::initializer_list<const char16_t *> entries)
{
    for (const char16_t *e : entries) SendDlgItemMessageW(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
}

// Gives the zero-based index of the selected entry, or LB_ERR (-1) when nothing is selected.
LRESULT Selection(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0); }

// A typical test puts its handlers into the DialogJournal, has RunTemplate open the dialog and
// work through the steps, and checks the results once that call has returned. Values therefore
// leave the steps through variables captured by reference.
class ControlsTest : public ProgramDialogTest {
protected:
    // Records the list boxes' WM_COMMAND notifications; IDOK and IDCANCEL end.
    void RecordListNotes(Notes &notes, int only = 0)
    {
        // The handler keeps a reference to notes, so the caller's object must outlive the dialog.
        // It takes the WM_COMMAND slot of the shared journal, and a test that assigns that slot
        // itself replaces this recording.
        DialogJournal::Get().handlers[WM_COMMAND] = [&notes, only](HWND dialog, WPARAM wParam, LPARAM) -> INT_PTR {
            // The whole of wParam is compared, not just its low word. A notification with a
            // nonzero code in the high word can therefore not be mistaken for IDOK or IDCANCEL.
            if (wParam == IDOK || wParam == IDCANCEL) {
                EndDialog(dialog, static_cast<INT_PTR>(wParam));
                return TRUE;
            }
            // With only left at 0 the notifications of every control are noted. A control id
            // limits them to that control, which keeps the focus changes of its neighbours out of
            // the expected list.
            if (!only || LOWORD(wParam) == only) notes.Add(Code(HIWORD(wParam)) + " " + std::to_string(LOWORD(wParam)));
            return FALSE;
        };
    }
};

// Two key presses change the selection and give two LBN_SELCHANGE notes, while the four
// LB_SETCURSEL messages give none. The focus notes frame them: one when the list gets the focus,
// one when the last Down takes it away.
TEST_F(ControlsTest, AListBoxNotifiesSelectionChangesByKeysOnly)
{
    Notes notes;
    RecordListNotes(notes, IDC_LIST);
    LRESULT afterKeys = 0;
    int focusAtTheEnd = 0;
    RunTemplate(IDD_FORM, IDR_BAR_OKCANCEL, false,
                {[](HWND dialog) {
                     Fill(dialog, IDC_LIST, {u"one", u"two", u"three", u"four"});
                     EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_LIST, LB_SETCURSEL, 1, 0), 1);  // no notification
                     SetFocus(GetDlgItem(dialog, IDC_LIST));
                 },
                 Press(VK_DOWN),  // to "three"
                 Press(VK_UP),    // back to "two"
                 [&](HWND dialog) {
                     // The selection started at 1, went to 2 with Down and came back to 1 with Up,
                     // so 1 is expected although two changes were notified.
                     afterKeys = Selection(dialog, IDC_LIST);
                     // Selecting, clearing and selecting again by message must all stay silent.
                     // The last call also leaves entry 3, the end of the four, selected, which is
                     // what makes the next Down leave the list.
                     SendDlgItemMessageW(dialog, IDC_LIST, LB_SETCURSEL, 3, 0);
                     SendDlgItemMessageW(dialog, IDC_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                     SendDlgItemMessageW(dialog, IDC_LIST, LB_SETCURSEL, 3, 0);
                 },
                 Press(VK_DOWN),  // at the last entry the focus moves on instead
                 [&](HWND) { focusAtTheEnd = GetDlgCtrlID(GetFocus()); }, End(1)});
    EXPECT_EQ(afterKeys, 1);
    EXPECT_EQ(focusAtTheEnd, IDC_NAME);
    // The number is the control id from the low word of wParam. The strings spell it out, so they
    // hold only while IDC_LIST is 16.
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"LBN_SETFOCUS 16", "LBN_SELCHANGE 16", "LBN_SELCHANGE 16",
                                                    "LBN_KILLFOCUS 16"}));
}

// One message to a list box and everything it may affect: the value it returns, the entries left
// behind and the selection. LB_ERR as selection means that no entry is selected.
struct ListCase {
    // Becomes the last part of the generated test's name, so it must be unique within the suite
    // and made of letters, digits or underscores.
    const char *name;
    std::function<LRESULT(HWND)> call;  // on the filled list box "a", "b", "c" with "b" selected
    LRESULT result;
    std::vector<std::u16string> entries;
    LRESULT selection;
};

class ListBoxMessageTest : public ControlsTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListBoxMessageTest, AnswersAndChanges)
{
    const ListCase c = GetParam();
    LRESULT result = 0, selection = 0;
    std::vector<std::u16string> entries;
    RunTemplate(IDD_FORM, 0, false,
                {[&](HWND dialog) {
                     HWND list = GetDlgItem(dialog, IDC_LIST);
                     Fill(dialog, IDC_LIST, {u"a", u"b", u"c"});
                     SendMessageW(list, LB_SETCURSEL, 1, 0);
                     // The call under test comes before every other query, so the selection and
                     // the entries read below are the state it left.
                     result = c.call(list);
                     selection = SendMessageW(list, LB_GETCURSEL, 0, 0);
                     auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
                     for (LRESULT i = 0; i < count; ++i) {
                         // LB_GETTEXT is given no buffer size, so the entries used in the cases
                         // must stay below 32 characters, the terminator included.
                         WCHAR text[32] = {};
                         // Both messages report the length without the terminator, so they must
                         // agree for each entry; the cases themselves need no expected lengths.
                         EXPECT_EQ(SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text)),
                                   SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
                         entries.push_back(text);
                     }
                 },
                 End(1)});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(selection, c.selection);
}

// Only the pointer is passed on, so the text must live until the message has been handled. The
// string literals in the cases do.
LPARAM Text(const char16_t *t) { return reinterpret_cast<LPARAM>(t); }

// The selection follows its entry, not its index: with "b" selected at 1, an insertion at 0 moves
// it to 2 and a deletion at 0 moves it to 0, while deleting "b" itself leaves none. LB_SETCURSEL
// with -1 returns LB_ERR although it does its work, so only the selection tells it from the
// out-of-range call, which leaves 1 selected.
INSTANTIATE_TEST_SUITE_P(
    Messages, ListBoxMessageTest,
    ::testing::Values(
        ListCase{"AddAppends", [](HWND l) { return SendMessageW(l, LB_ADDSTRING, 0, Text(u"d")); }, 3,
                 {u"a", u"b", u"c", u"d"}, 1},
        ListCase{"InsertFirstMovesTheSelectionAlong",
                 [](HWND l) { return SendMessageW(l, LB_INSERTSTRING, 0, Text(u"z")); }, 0, {u"z", u"a", u"b", u"c"}, 2},
        ListCase{"InsertMinusOneAppends",
                 [](HWND l) { return SendMessageW(l, LB_INSERTSTRING, static_cast<WPARAM>(-1), Text(u"z")); }, 3,
                 {u"a", u"b", u"c", u"z"}, 1},
        ListCase{"InsertPastTheEndFails", [](HWND l) { return SendMessageW(l, LB_INSERTSTRING, 9, Text(u"z")); },
                 LB_ERR, {u"a", u"b", u"c"}, 1},
        ListCase{"DeleteTheSelectedEntry", [](HWND l) { return SendMessageW(l, LB_DELETESTRING, 1, 0); }, 2,
                 {u"a", u"c"}, LB_ERR},
        ListCase{"DeleteBeforeTheSelection", [](HWND l) { return SendMessageW(l, LB_DELETESTRING, 0, 0); }, 2,
                 {u"b", u"c"}, 0},
        ListCase{"DeleteOutOfRange", [](HWND l) { return SendMessageW(l, LB_DELETESTRING, 5, 0); }, LB_ERR,
                 {u"a", u"b", u"c"}, 1},
        ListCase{"SetCurSelMinusOneClears",
                 [](HWND l) { return SendMessageW(l, LB_SETCURSEL, static_cast<WPARAM>(-1), 0); }, LB_ERR,
                 {u"a", u"b", u"c"}, LB_ERR},
        ListCase{"SetCurSelOutOfRangeFails", [](HWND l) { return SendMessageW(l, LB_SETCURSEL, 3, 0); }, LB_ERR,
                 {u"a", u"b", u"c"}, 1},
        ListCase{"ResetEmpties", [](HWND l) { return SendMessageW(l, LB_RESETCONTENT, 0, 0); }, 0, {}, LB_ERR},
        ListCase{"ItemDataRoundTrips",
                 [](HWND l) {
                     // One sum checks two things: entry 2 gives back 1234 and entry 1, whose data
                     // was never set, gives 0. Data stored at the wrong entry too would make the
                     // sum differ.
                     SendMessageW(l, LB_SETITEMDATA, 2, 1234);
                     return SendMessageW(l, LB_GETITEMDATA, 2, 0) + SendMessageW(l, LB_GETITEMDATA, 1, 0);
                 },
                 1234, {u"a", u"b", u"c"}, 1},
        ListCase{"ItemDataOutOfRange", [](HWND l) { return SendMessageW(l, LB_GETITEMDATA, 3, 0); }, LB_ERR,
                 {u"a", u"b", u"c"}, 1},
        ListCase{"TextOutOfRange", [](HWND l) { return SendMessageW(l, LB_GETTEXTLEN, 3, 0); }, LB_ERR,
                 {u"a", u"b", u"c"}, 1}),
    [](const auto &info) { return info.param.name; });

// The dialog procedure's return value and the DWL_MSGRESULT it stores vary separately, because the
// cases show that a veto takes both: TRUE alone and a result of 1 with FALSE both let the change
// go through.
struct SpinCase {
    const char *name;
    INT_PTR handled;          // the dialog procedure's answer to the up-down's notification
    LONG_PTR msgResult;       // DWL_MSGRESULT it sets, -1 for none
    UINT key;
    LRESULT selection;        // afterwards, from entry 0
    bool changeNotified;
};

class SpinnerTest : public ControlsTest, public ::testing::WithParamInterface<SpinCase> {};

// The key goes to the spinner's list box, its up-down sends UDN_SPINCHANGING to the dialog, and
// only if that isn't vetoed does the selection move and LBN_SELCHANGE follow.
TEST_P(SpinnerTest, TheUpDownAsksFirstAndOnlyDwlMsgResultVetoes)
{
    const SpinCase c = GetParam();
    Notes notes;
    RecordListNotes(notes, IDC_SIZE);
    std::vector<std::string> asked;
    DialogJournal::Get().handlers[WM_NOTIFY] = [&](HWND dialog, WPARAM, LPARAM lParam) -> INT_PTR {
        const auto *change = reinterpret_cast<const NMUPDOWN *>(lParam);
        // WM_NOTIFY carries different structures that have only the NMHDR header in common, so the
        // code is checked before iPos and iDelta are read.
        if (change->hdr.code != UDN_SPINCHANGING) return FALSE;
        // Written as control id, present position and proposed step. Position 0 at this moment
        // shows that the question comes before the selection changes.
        asked.push_back(std::to_string(change->hdr.idFrom) + " " + std::to_string(change->iPos) + " " +
                        std::to_string(change->iDelta));
        EXPECT_EQ(GetDlgCtrlID(change->hdr.hwndFrom), IDC_SIZESPIN);
        // A dialog procedure can't return the notification's answer directly; the dialog manager
        // takes it from DWL_MSGRESULT when the procedure returns TRUE. The -1 cases leave that
        // slot untouched.
        if (c.msgResult >= 0) SetWindowLongW(dialog, DWL_MSGRESULT, c.msgResult);
        return c.handled;
    };
    // Neither an index nor LB_ERR (-1), so a reading step that never ran can't pass for a result.
    LRESULT selection = -5;
    RunTemplate(IDD_FORM, IDR_BAR_OKCANCEL, false,
                {[](HWND dialog) {
                     Fill(dialog, IDC_SIZE, {u"Small", u"Medium", u"Large"});
                     SendDlgItemMessageW(dialog, IDC_SIZE, LB_SETCURSEL, 0, 0);
                     SetFocus(GetDlgItem(dialog, IDC_SIZE));
                 },
                 Press(c.key), [&](HWND dialog) { selection = Selection(dialog, IDC_SIZE); }, End(1)});
    // Exactly one question per key press, also when it was vetoed. The step is -1 for Left and 1
    // for Right.
    EXPECT_EQ(asked, (std::vector<std::string>{std::to_string(IDC_SIZESPIN) + " 0 " + (c.key == VK_LEFT ? "-1" : "1")}));
    EXPECT_EQ(selection, c.selection);
    // Searched for rather than compared whole, because the notes also take in the focus changes of
    // the spinner. The 14 is the id of IDC_SIZE.
    bool notified = std::find(notes.seen.begin(), notes.seen.end(), "LBN_SELCHANGE 14") != notes.seen.end();
    EXPECT_EQ(notified, c.changeNotified);
}

// The wrapping case starts at entry 0 of three and steps by -1, which ends at index 2 instead of
// stopping.
INSTANTIATE_TEST_SUITE_P(Answers, SpinnerTest,
                         ::testing::Values(SpinCase{"NotHandled", FALSE, -1, VK_RIGHT, 1, true},
                                           SpinCase{"BareTrueLetsItGo", TRUE, -1, VK_RIGHT, 1, true},
                                           SpinCase{"MsgResultOneVetoes", TRUE, 1, VK_RIGHT, 0, false},
                                           SpinCase{"MsgResultWithoutTrueDoesNot", FALSE, 1, VK_RIGHT, 1, true},
                                           SpinCase{"LeftWrapsToTheEnd", FALSE, -1, VK_LEFT, 2, true}),
                         [](const auto &info) { return info.param.name; });

TEST_F(ControlsTest, UpAndDownLeaveASpinnerAndTheDialogMovesTheFocusInOrder)
{
    std::vector<int> focus;
    // Used as a step between the key presses, so the vector holds the focus at the start and after
    // each key.
    auto note = [&](HWND) { focus.push_back(GetDlgCtrlID(GetFocus())); };
    RunTemplate(IDD_FORM, IDR_BAR_OKCANCEL, false,
                {note, Press(VK_DOWN), note, Press(VK_DOWN), note, Press(VK_DOWN), note, Press(VK_DOWN), note,
                 Press(VK_UP), note, End(1)});
    // The edit first, then the check box, the spinner, the plain list, wrapping
    // to the edit; the static texts and the up-down take no focus.
    EXPECT_EQ(focus, (std::vector<int>{IDC_NAME, IDC_SOUND, IDC_SIZE, IDC_LIST, IDC_NAME, IDC_LIST}));
}

TEST_F(ControlsTest, ACheckBoxTogglesOnActionAndSaysSo)
{
    Notes notes;
    // Only IDCANCEL ends the dialog. The IDOK from the edit is noted but leaves it open, so the
    // soft key in the last step still has a dialog to close.
    DialogJournal::Get().handlers[WM_COMMAND] = [&](HWND dialog, WPARAM wParam, LPARAM) -> INT_PTR {
        notes.Add(std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
        if (wParam == IDCANCEL) EndDialog(dialog, IDCANCEL);
        return TRUE;
    };
    UINT afterAction = 0, afterSet = 0;
    RunTemplate(IDD_FORM, IDR_BAR_OKCANCEL, false,
                {Press(VK_DOWN), Press(VK_TACTION),
                 [&](HWND dialog) {
                     afterAction = IsDlgButtonChecked(dialog, IDC_SOUND);
                     // Clearing the check by message must send no notification. The expected list
                     // has a single entry for the check box, the one from the action key.
                     SendDlgItemMessageW(dialog, IDC_SOUND, BM_SETCHECK, BST_UNCHECKED, 0);
                     afterSet = static_cast<UINT>(SendDlgItemMessageW(dialog, IDC_SOUND, BM_GETCHECK, 0, 0));
                 },
                 Press(VK_UP), Press(VK_TACTION),  // from the edit, action confirms instead
                 Press(VK_TSOFT2)});
    EXPECT_EQ(afterAction, BST_CHECKED);
    EXPECT_EQ(afterSet, BST_UNCHECKED);
    // Each entry is the id and the notification code. The check box reports a click with code 0,
    // then IDOK (1) comes from the action key on the edit and IDCANCEL (2) from the second soft
    // key.
    EXPECT_EQ(notes.seen, (std::vector<std::string>{std::to_string(IDC_SOUND) + "/0", "1/0", "2/0"}));
}

TEST_F(ControlsTest, AnEditTakesTypingCaretMovesAndBackErasesThroughTheFocusWindow)
{
    int changes = 0;
    DialogJournal::Get().handlers[WM_COMMAND] = [&](HWND dialog, WPARAM wParam, LPARAM) -> INT_PTR {
        // EN_CHANGE is counted for the name edit alone, so the total at the end is the number of
        // edits that really altered its text.
        if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == IDC_NAME) ++changes;
        if (wParam == IDOK) EndDialog(dialog, IDOK);
        return TRUE;
    };
    // As the rename dialog does: Back taken over, handed to the focus window.
    DialogJournal::Get().handlers[WM_HOTKEY] = [](HWND, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        // WM_HOTKEY has the virtual key in the high word of lParam. The original parameters are
        // passed on unchanged, so the edit with the focus can do the erasing.
        if (HIWORD(lParam) == VK_TBACK) SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    };
    auto text = [](HWND dialog) {
        WCHAR buffer[260];
        GetDlgItemTextW(dialog, IDC_NAME, buffer, 260);
        return std::u16string(buffer);
    };
    std::vector<std::u16string> seen;
    // Start values that EM_GETSEL must overwrite: with four characters selected the right answer
    // is 0 and 4, so a 9 left over would show.
    DWORD start = 9, end = 9;
    RunTemplate(IDD_FORM, IDR_BAR_OKCANCEL, true,
                {[](HWND) { handset::test::TypeKeys("12*#"); },
                 [&](HWND dialog) { seen.push_back(text(dialog)); }, Press(VK_TBACK),  // erases '#'
                 [&](HWND dialog) { seen.push_back(text(dialog)); }, Press(VK_LEFT), Press(VK_LEFT),
                 [](HWND) { handset::test::TypeKeys("0"); },  // "102*" after two lefts from the end of "12*"
                 [&](HWND dialog) {
                     seen.push_back(text(dialog));
                     // The limit comes when the text already has four characters. It matters only
                     // for the later typing, where the fifth character still fits and the sixth
                     // does not.
                     SendDlgItemMessageW(dialog, IDC_NAME, EM_LIMITTEXT, 5, 0);
                     // The range 0 to -1 selects the whole text, and the edit reports it back with
                     // the real end, 4 for "102*". The next key typed then replaces everything.
                     SendDlgItemMessageW(dialog, IDC_NAME, EM_SETSEL, 0, -1);
                     SendDlgItemMessageW(dialog, IDC_NAME, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                         reinterpret_cast<LPARAM>(&end));
                 },
                 [](HWND) { handset::test::TypeKeys("9"); },  // replaces the selection
                 [](HWND) { handset::test::TypeKeys("87654"); },  // stops at the limit of 5
                 [&](HWND dialog) { seen.push_back(text(dialog)); }, Press(VK_TACTION)});
    // The last text is "9" followed by "8765"; the closing '4' would have been the sixth character
    // and is refused.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"12*#", u"12*", u"102*", u"98765"}));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    // Four characters typed, one erased, one inserted, one that replaces the selection, and four
    // of the last five, 11 in all. The refused character must not count as a change.
    EXPECT_EQ(changes, 4 + 1 + 1 + 1 + 4);
}

TEST_F(ControlsTest, ABackOfTheDefaultKindErasesInAnEditOnly)
{
    EndOnOkAndCancel();
    std::u16string name;
    INT_PTR r = RunTemplate(IDD_FORM, IDR_BAR_OKCANCEL, false,
                            {[](HWND dialog) {
                                 SetDlgItemTextW(dialog, IDC_NAME, u"ab");
                                 // Puts the caret behind "ab" with nothing selected, so Back has
                                 // the "b" in front of it to erase.
                                 SendDlgItemMessageW(dialog, IDC_NAME, EM_SETSEL, 2, 2);
                             },
                             Press(VK_TBACK),
                             [&](HWND dialog) {
                                 WCHAR buffer[16];
                                 GetDlgItemTextW(dialog, IDC_NAME, buffer, 16);
                                 name = buffer;
                             },
                             Press(VK_DOWN), Press(VK_TBACK)});  // on the check box: the dialog is cancelled
    EXPECT_EQ(name, u"a");
    // The first Back only edited the text and left the dialog open for the steps after it. The
    // result comes from the second one, pressed with the focus on the check box.
    EXPECT_EQ(r, IDCANCEL);
}

// The list view's own procedure replaced, as the options list does: every
// key wanted, typed characters swallowed.
WNDPROC g_listViewBefore = nullptr;
// What it doesn't answer itself goes to the procedure saved in g_listViewBefore, so that global
// must hold the value SetWindowLongW returned for this very window.
LRESULT CALLBACK WantsAllKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tells the dialog manager to leave every key to the control, so the action key no longer
    // confirms the dialog but arrives as an ordinary key press.
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (message == WM_CHAR) return 0;
    return CallWindowProcW(g_listViewBefore, window, message, wParam, lParam);
}

// Adds the column first, then rows named "row 1", "row 2" and so on. The list is expected to be
// empty, since each insertion must return exactly the loop's index.
void FillListView(HWND list, int rows)
{
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 100;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < rows; ++i) {
        // The number is a single character counted up from '1', which gives digits for up to nine
        // rows.
        std::u16string text = u"row " + std::u16string(1, static_cast<char16_t>(u'1' + i));
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        // The string lives for one turn of the loop only, which is enough because the list view
        // takes its own copy of the text on insertion.
        item.pszText = text.data();
        EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
    }
}

// Starting at -1 searches from the first row. The result is the row's index, or -1 when none is
// selected.
LRESULT Selected(HWND list) { return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); }

struct RouteCase {
    const char *name;
    bool wantsAllKeys;
    std::vector<UINT> keys;
    std::vector<std::string> keyDowns;  // LVN_KEYDOWN key and the selection at that moment
    LRESULT selection;
    bool confirmed;  // IDOK reached the dialog
};

class ListViewRoutingTest : public ControlsTest, public ::testing::WithParamInterface<RouteCase> {};

// The keys run through the dialog manager first, and only those it leaves to the list view cause
// LVN_KEYDOWN. The journal handlers note both outcomes, the notification and the IDOK command.
TEST_P(ListViewRoutingTest, KeyDownComesFirstAndTheRoutingFollowsTheDialogCode)
{
    const RouteCase c = GetParam();
    std::vector<std::string> keyDowns;
    bool confirmed = false;
    DialogJournal::Get().handlers[WM_NOTIFY] = [&](HWND dialog, WPARAM, LPARAM lParam) -> INT_PTR {
        const auto *key = reinterpret_cast<const NMLVKEYDOWN *>(lParam);
        // The selection is read while the notification is still being handled. As the list view
        // moves it afterwards, the number noted is the row before the key took effect.
        if (key->hdr.code == LVN_KEYDOWN)
            keyDowns.push_back(std::to_string(key->wVKey) + "@" + std::to_string(Selected(GetDlgItem(dialog, IDC_LISTVIEW))));
        return FALSE;
    };
    DialogJournal::Get().handlers[WM_COMMAND] = [&](HWND, WPARAM wParam, LPARAM) -> INT_PTR {
        // Confirming only sets the flag and doesn't end the dialog, so the following step can
        // still read the selection from a living list view.
        if (wParam == IDOK) confirmed = true;
        return TRUE;
    };
    std::vector<handset::test::DialogStep> steps{[&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_LISTVIEW);
        FillListView(list, 3);
        LVITEMW state{};
        // stateMask names the bits to change and state gives their new values. Setting both alike
        // turns the two bits on and leaves the others alone.
        state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
        // The list view is replaced after it has been filled and before it gets the focus, so the
        // replacement is in place for the first key.
        if (c.wantsAllKeys)
            g_listViewBefore = reinterpret_cast<WNDPROC>(
                SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WantsAllKeys)));
        SetFocus(list);
    }};
    for (UINT key : c.keys) steps.push_back(Press(key));
    LRESULT selection = -5;
    steps.push_back([&](HWND dialog) { selection = Selected(GetDlgItem(dialog, IDC_LISTVIEW)); });
    steps.push_back(End(1));
    RunTemplate(IDD_LISTS, IDR_BAR_OKCANCEL, false, steps);
    EXPECT_EQ(keyDowns, c.keyDowns);
    EXPECT_EQ(selection, c.selection);
    EXPECT_EQ(confirmed, c.confirmed);
}

// Down is key 40, and three of them over three rows give 40@0, 40@1 and 40@2: the last is still
// notified although the selection stays at 2. The action key causes no notification by default;
// with all keys wanted it arrives as 13 and confirms nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListViewRoutingTest,
    ::testing::Values(
        RouteCase{"DownMovesTheSelectionAfterTheNotification", false, {VK_DOWN, VK_DOWN, VK_DOWN},
                  {"40@0", "40@1", "40@2"}, 2, false},
        RouteCase{"ActionConfirmsTheDialog", false, {VK_TACTION}, {}, 0, true},
        RouteCase{"ADigitReachesTheListView", false, {'3'}, {"51@0"}, 0, false},
        RouteCase{"WantingAllKeysTakesTheActionKeyToo", true, {VK_DOWN, VK_TACTION}, {"40@0", "13@1"}, 1, false}),
    [](const auto &info) { return info.param.name; });

TEST_F(ControlsTest, AListViewsCallbackMaskKeepsTheFocusStateOut)
{
    RunTemplate(IDD_LISTS, 0, false,
                {[](HWND dialog) {
                     HWND list = GetDlgItem(dialog, IDC_LISTVIEW);
                     FillListView(list, 3);
                     EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
                     LRESULT before = SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
                     SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, before | LVS_EX_FULLROWSELECT);
                     // Equality, not a bit test: the style must hold nothing but the new bit, so
                     // the value read before has to be free of other styles.
                     EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
                     // The mask names the state bits that the list view leaves to its owner and
                     // doesn't keep. LVIS_FOCUSED set on a row afterwards is therefore not found
                     // again, neither by reading the row nor by searching.
                     EXPECT_TRUE(SendMessageW(list, LVM_SETCALLBACKMASK, LVIS_FOCUSED, 0));
                     LVITEMW state{};
                     state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                     SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
                     EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
                     // Sets both bits on another row without clearing row 2 first. The list view
                     // must take the selection away from row 2 by itself.
                     SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
                     EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED), 0);  // one selection
                     EXPECT_EQ(Selected(list), 1);
                     EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);
                     EXPECT_EQ(SendMessageW(list, WM_CHAR, u'3', 0), 0);  // no search
                     EXPECT_EQ(Selected(list), 1);
                 },
                 End(1)});
}

// Tree views.
HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const char16_t *text, int children = -1)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    // With children at its default of -1 the flag is left out, and the tree view ignores the
    // cChildren assigned below. A value of 0 or more is taken as stated, whatever children really
    // exist.
    insert.item.mask = TVIF_TEXT | (children >= 0 ? TVIF_CHILDREN : 0u);
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.cChildren = children;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::u16string ItemText(HWND tree, HTREEITEM item)
{
    // Zeroed first, so a request that writes nothing gives an empty string. The 260 include the
    // terminator, which leaves at most 259 characters to read.
    WCHAR text[260] = {};
    TVITEMW get{};
    get.mask = TVIF_HANDLE | TVIF_TEXT;
    get.hItem = item;
    get.pszText = text;
    get.cchTextMax = 260;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
    return text;
}

// Wraps the one message behind all walks through the tree; how is a TVGN_ value. A null handle
// means that there is no such item, which is what ends the loop over siblings.
HTREEITEM Next(HWND tree, UINT how, HTREEITEM from)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
}

struct ExpandCase {
    const char *name;
    std::vector<std::function<void(HWND tree, HTREEITEM root)>> actions;  // by message or by key
    std::vector<std::string> asked;  // "expand"/"collapse" each time the dialog was asked
    bool expanded;
    LONG_PTR veto;  // DWL_MSGRESULT for the answers; -1 none
};

class TreeExpandTest : public ControlsTest, public ::testing::WithParamInterface<ExpandCase> {};

void ByMessage(HWND tree, HTREEITEM item, UINT action) { SendMessageW(tree, TVM_EXPAND, action, reinterpret_cast<LPARAM>(item)); }

// Actions by message and by key differ in how often they ask, so each case lists the questions it
// expects in order. The root's expanded state is read after the last action.
TEST_P(TreeExpandTest, TheFirstExpandByMessageAndEveryOneByKeyAsks)
{
    const ExpandCase c = GetParam();
    std::vector<std::string> asked;
    DialogJournal::Get().handlers[WM_NOTIFY] = [&](HWND dialog, WPARAM, LPARAM lParam) -> INT_PTR {
        const auto *change = reinterpret_cast<const NMTREEVIEWW *>(lParam);
        if (change->hdr.code != TVN_ITEMEXPANDINGW) return FALSE;
        asked.push_back(change->action == TVE_EXPAND ? "expand" : "collapse");
        // Every question gets the same answer. As the handler returns TRUE each time, a veto of 1
        // always takes effect, while -1 stores nothing and lets the change happen.
        if (c.veto >= 0) SetWindowLongW(dialog, DWL_MSGRESULT, c.veto);
        return TRUE;
    };
    bool expanded = false;
    HTREEITEM root = nullptr;
    std::vector<handset::test::DialogStep> steps{[&](HWND dialog) {
        HWND tree = GetDlgItem(dialog, IDC_TREE);
        // The root is only declared to have children, none are inserted. That is enough to make it
        // expandable.
        root = Insert(tree, TVI_ROOT, TVI_LAST, u"Device", 1);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
        SetFocus(tree);
    }};
    // The action is captured by value because the loop variable is gone when the step runs. The
    // root must be captured by reference: it is still null here and gets its handle in the first
    // step.
    for (auto &action : c.actions)
        steps.push_back([&, action](HWND dialog) { action(GetDlgItem(dialog, IDC_TREE), root); });
    steps.push_back([&](HWND dialog) {
        // Only the bits named in stateMask are asked for, and the item is found by the handle in
        // hItem, which TVIF_HANDLE declares as filled in.
        TVITEMW get{};
        get.mask = TVIF_HANDLE | TVIF_STATE;
        get.hItem = root;
        get.stateMask = TVIS_EXPANDED;
        SendDlgItemMessageW(dialog, IDC_TREE, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
        expanded = (get.state & TVIS_EXPANDED) != 0;
    });
    steps.push_back(End(1));
    RunTemplate(IDD_LISTS, IDR_BAR_OKCANCEL, false, steps);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(expanded, c.expanded);
}

// The message actions name the root directly. The two key actions ignore their arguments and rely
// on the first step, which gave the tree the focus and made the root the current item.
auto kExpand = [](HWND tree, HTREEITEM root) { ByMessage(tree, root, TVE_EXPAND); };
auto kCollapse = [](HWND tree, HTREEITEM root) { ByMessage(tree, root, TVE_COLLAPSE); };
auto kRight = [](HWND, HTREEITEM) { handset::test::PressKey(VK_RIGHT); };
auto kLeft = [](HWND, HTREEITEM) { handset::test::PressKey(VK_LEFT); };

// Once an expansion has gone through, later ones by message no longer ask, and neither does a
// collapse by message. A vetoed expansion doesn't count as the first, so the next one asks again
// and the root stays collapsed.
INSTANTIATE_TEST_SUITE_P(
    Expansions, TreeExpandTest,
    ::testing::Values(ExpandCase{"MessagesAskOnlyTheFirstTime", {kExpand, kCollapse, kExpand}, {"expand"}, true, -1},
                      ExpandCase{"KeysAskEveryTime", {kRight, kLeft, kRight}, {"expand", "collapse", "expand"}, true,
                                 -1},
                      ExpandCase{"AKeyAsksAfterAMessage", {kExpand, kLeft}, {"expand", "collapse"}, false, -1},
                      ExpandCase{"DwlMsgResultVetoes", {kExpand, kRight}, {"expand", "expand"}, false, 1},
                      ExpandCase{"AVetoedFirstExpandAsksAgain", {kExpand, kExpand}, {"expand", "expand"}, false, 1}),
    [](const auto &info) { return info.param.name; });

TEST_F(ControlsTest, ATreeViewSortsNavigatesAndDeletes)
{
    RunTemplate(IDD_LISTS, 0, false,
                {[](HWND dialog) {
                     HWND tree = GetDlgItem(dialog, IDC_TREE);
                     HTREEITEM root = Insert(tree, TVI_ROOT, TVI_LAST, u"Device");
                     // Sorting ignores case: by plain character values "Gamma" would come before
                     // "beta", but the order expected below has it after.
                     HTREEITEM b = Insert(tree, root, TVI_SORT, u"beta");
                     Insert(tree, root, TVI_SORT, u"Alpha");
                     Insert(tree, root, TVI_SORT, u"Gamma");
                     // TVI_FIRST puts the item at the front whatever its text is. It comes after
                     // the sorted insertions, so they never have to find their place around an
                     // unsorted sibling.
                     Insert(tree, root, TVI_FIRST, u"zz first");
                     HTREEITEM child = Insert(tree, b, TVI_LAST, u"inner");
                     std::vector<std::u16string> order;
                     for (HTREEITEM i = Next(tree, TVGN_CHILD, root); i; i = Next(tree, TVGN_NEXT, i))
                         order.push_back(ItemText(tree, i));
                     EXPECT_EQ(order, (std::vector<std::u16string>{u"zz first", u"Alpha", u"beta", u"Gamma"}));
                     EXPECT_EQ(Next(tree, TVGN_CHILD, nullptr), root);  // NULL: the first top-level item
                     EXPECT_EQ(Next(tree, TVGN_ROOT, nullptr), root);
                     EXPECT_EQ(Next(tree, TVGN_PARENT, child), b);
                     EXPECT_EQ(Next(tree, TVGN_PARENT, root), nullptr);
                     // beta was inserted without a stated child count, so the 1 read here comes
                     // from the tree view's own knowledge of "inner".
                     TVITEMW get{};
                     get.mask = TVIF_HANDLE | TVIF_CHILDREN;
                     get.hItem = b;
                     SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
                     EXPECT_EQ(get.cChildren, 1);
                     // Puts the caret inside the branch about to be deleted, so the deletion has
                     // to find it a new place.
                     SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
                     EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), child);
                     EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b)));
                     // Six items were inserted: the root, its four children and "inner". Deleting
                     // beta takes two of them and leaves 4.
                     EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4);  // beta went with its child
                     EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), root);  // the caret moved to the parent
                     // A null item clears the caret, so no item is current afterwards.
                     SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, 0);
                     EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), nullptr);
                     // TVI_ROOT stands for the whole tree, so this one message deletes every item
                     // that is left.
                     EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
                     EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
                 },
                 End(1)});
}

TEST_F(ControlsTest, ATreeViewTextIsKeptToTwoHundredAndSixtyCharacters)
{
    RunTemplate(IDD_LISTS, 0, false,
                {[](HWND dialog) {
                     HWND tree = GetDlgItem(dialog, IDC_TREE);
                     std::u16string longText(400, u'x');
                     HTREEITEM item = Insert(tree, TVI_ROOT, TVI_LAST, longText.c_str());
                     // Of the 400 characters 259 remain, which together with the terminator make
                     // up the 260.
                     EXPECT_EQ(ItemText(tree, item).size(), 259u);
                     WCHAR small[4];
                     TVITEMW get{};
                     get.mask = TVIF_HANDLE | TVIF_TEXT;
                     get.hItem = item;
                     get.pszText = small;
                     // The size counts the terminator, so four places give "xxx" and a closing
                     // zero. The comparison below depends on that zero, since the buffer starts
                     // uninitialized.
                     get.cchTextMax = 4;
                     SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
                     EXPECT_EQ(std::u16string(small), u"xxx");
                 },
                 End(1)});
}

// A folder picker opened again and again: an image list made each time and
// set on the tree view, never destroyed by its maker, goes with the tree view.
TEST_F(ControlsTest, ATreeViewReleasesItsImageListSoRepeatedPickersLeakNothing)
{
    // Both counts are taken as a starting point rather than assumed to be zero, so the test checks
    // only what its own dialogs leave behind.
    int lists = handset::test::LiveImageLists();
    int states = handset::test::LiveControlStates();
    for (int opening = 0; opening < 3; ++opening) {
        // Declared outside the steps, so the handle is still at hand after the dialog and its tree
        // view are gone.
        HIMAGELIST made = nullptr;
        RunTemplate(IDD_PICKER, IDR_BAR_OKCANCEL, false,
                    {[&](HWND dialog) {
                         // Each picture is 16 pixels wide and the count of 5 follows from the
                         // width of the bitmap. Black is named as the transparent colour.
                         made = ImageList_LoadImage(Instance(), MAKEINTRESOURCEW(IDB_FOLDERS), 16, 0, RGB(0, 0, 0),
                                                    IMAGE_BITMAP, 0);
                         ASSERT_NE(made, nullptr);
                         EXPECT_EQ(ImageList_GetImageCount(made), 5);
                         SendDlgItemMessageW(dialog, IDC_TREE, TVM_SETIMAGELIST, TVSIL_NORMAL,
                                             reinterpret_cast<LPARAM>(made));
                         Insert(GetDlgItem(dialog, IDC_TREE), TVI_ROOT, TVI_LAST, u"Device");
                     },
                     End(1)});
        // Checked after every opening, so a list left over is noticed in the round that made it.
        // The failing ImageList_Destroy below then confirms that the tree view's end had already
        // released this very list.
        EXPECT_EQ(handset::test::LiveImageLists(), lists);
        EXPECT_FALSE(ImageList_Destroy(made));  // late, and harmless
    }
    // Destroyed by its maker while the tree view still shows it: it lives on
    // until the tree view goes.
    RunTemplate(IDD_PICKER, 0, false,
                {[&](HWND dialog) {
                     HIMAGELIST made = ImageList_LoadImage(Instance(), MAKEINTRESOURCEW(IDB_FOLDERS), 16, 0,
                                                           RGB(0, 0, 0), IMAGE_BITMAP, 0);
                     SendDlgItemMessageW(dialog, IDC_TREE, TVM_SETIMAGELIST, TVSIL_NORMAL,
                                         reinterpret_cast<LPARAM>(made));
                     // The maker's handle is used up by the first call, so the second one fails.
                     // The list itself still counts as live because the tree view holds on to it.
                     EXPECT_TRUE(ImageList_Destroy(made));
                     EXPECT_FALSE(ImageList_Destroy(made));
                     EXPECT_EQ(handset::test::LiveImageLists(), lists + 1);
                 },
                 End(1)});
    EXPECT_EQ(handset::test::LiveImageLists(), lists);
    EXPECT_EQ(handset::test::LiveControlStates(), states);
}

// As the folder picker's tree view does: every key wanted, and the action key
// read from the message that WM_GETDLGCODE carries.
WNDPROC g_treeBefore = nullptr;
LRESULT CALLBACK PickerTree(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE) {
        // The message pointer can be null when the question isn't about a particular key, so it is
        // tested before use.
        const auto *msg = reinterpret_cast<const MSG *>(lParam);
        // Limited to WM_KEYDOWN for this window, so the same question asked for another message of
        // that key press posts no second command. Command 1 is IDOK, and it is posted, not sent,
        // so the dialog ends only after this question has been answered.
        if (wParam == VK_RETURN && msg && msg->message == WM_KEYDOWN && msg->hwnd == window)
            PostMessageW(GetParent(window), WM_COMMAND, 1, 0);
        return DLGC_WANTALLKEYS;
    }
    return CallWindowProcW(g_treeBefore, window, message, wParam, lParam);
}

TEST_F(ControlsTest, TheDialogCodeQuestionCarriesTheKeyAndItsMessage)
{
    EndOnOkAndCancel();
    // With every key wanted the dialog manager doesn't confirm by itself. IDOK as the result
    // therefore proves that PickerTree was given the key and its message and posted the command.
    INT_PTR r = RunTemplate(IDD_PICKER, IDR_BAR_OKCANCEL, false,
                            {[](HWND dialog) {
                                 HWND tree = GetDlgItem(dialog, IDC_TREE);
                                 g_treeBefore = reinterpret_cast<WNDPROC>(
                                     SetWindowLongW(tree, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PickerTree)));
                                 SetFocus(tree);
                             },
                             Press(VK_TACTION)});
    EXPECT_EQ(r, IDOK);
}

TEST_F(ControlsTest, ATreeViewDrawsItsPicturesThroughTheMask)
{
    std::vector<std::uint16_t> pixels;
    RunTemplate(IDD_PICKER, 0, false,
                {[](HWND dialog) {
                     HWND tree = GetDlgItem(dialog, IDC_TREE);
                     HIMAGELIST list = ImageList_LoadImage(Instance(), MAKEINTRESOURCEW(IDB_FOLDERS), 16, 0,
                                                           RGB(0, 0, 0), IMAGE_BITMAP, 0);
                     SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
                     TVINSERTSTRUCTW insert{};
                     insert.hParent = TVI_ROOT;
                     insert.hInsertAfter = TVI_LAST;
                     insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
                     insert.item.pszText = const_cast<LPWSTR>(u"");
                     // The same picture is named for both states, so the drawing doesn't depend on
                     // whether the item is selected.
                     insert.item.iImage = insert.item.iSelectedImage = 4;  // the storage card
                     SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
                 },
                 [&](HWND dialog) {
                     RECT r{};
                     GetWindowRect(GetDlgItem(dialog, IDC_TREE), &r);
                     handset::test::ScreenPicture screen = handset::test::ReadScreen();
                     // Window and screen use the same coordinates here, and the pixels lie row by
                     // row, hence y times the width plus x. The area is 40 by 24 pixels from the
                     // top left corner of the tree, where the first item is drawn.
                     for (int y = r.top; y < r.top + 24; ++y)
                         for (int x = r.left; x < r.left + 40; ++x)
                             pixels.push_back(screen.pixels[static_cast<std::size_t>(y) * screen.width + x]);
                 },
                 End(1)});
    auto count = [&](std::uint16_t colour) { return std::count(pixels.begin(), pixels.end(), colour); };
    // The screen has 16-bit pixels with 5, 6 and 5 bits per colour: 30 becomes 6, 60 becomes 24
    // and C0 becomes 24, which together make 0x3318.
    EXPECT_GT(count(0x3318), 20);  // the card's blue (30 60 C0)
    EXPECT_GT(count(0xFFFF), 0);   // the white it left around the card
    EXPECT_EQ(count(0x0000), 0);   // and no black of its transparent colour
}

// A subclass that answers 0 to everything but painting, as the frame
// chooser's preview does: the static's state still goes with its window.
LRESULT CALLBACK SwallowsEverything(HWND window, UINT message, WPARAM, LPARAM)
{
    // BeginPaint and EndPaint mark the window as painted. Without them WM_PAINT would keep coming
    // back.
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
    }
    return 0;
}

TEST_F(ControlsTest, ControlStateGoesWithTheWindowWhateverTheSubclassDoes)
{
    // Taken before the dialog opens, so the final comparison covers the controls of the template
    // as well as the one created by hand.
    int states = handset::test::LiveControlStates();
    RunTemplate(IDD_FORM, 0, false,
                {[&](HWND dialog) {
                     HWND preview = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP,
                                                    0, 4, 100, 40, dialog, nullptr, nullptr, nullptr);
                     ASSERT_TRUE(preview);
                     // Replaced only after creation, so the static's own procedure has already set
                     // up its state. From here on it sees no message any more, not even the ones
                     // sent on destruction, and the state must still be released.
                     SetWindowLongW(preview, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SwallowsEverything));
                     EXPECT_GT(handset::test::LiveControlStates(), states);
                 },
                 End(1)});
    EXPECT_EQ(handset::test::LiveControlStates(), states);
}

TEST_F(ControlsTest, AStaticKeepsItsTextAndFont)
{
    RunTemplate(IDD_FORM, 0, false,
                {[](HWND dialog) {
                     HWND label = GetDlgItem(dialog, IDC_LABEL);
                     SetWindowTextW(label, u"Folder:");
                     WCHAR text[16];
                     // The length is returned without the terminator: six letters and the colon
                     // make 7.
                     EXPECT_EQ(GetWindowTextW(label, text, 16), 7);
                     // A stock object belongs to the system, so the test need not delete it. The
                     // static is expected to hand back the same handle, not a font of its own.
                     auto font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
                     SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
                     EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), font);
                 },
                 End(1)});
}

} // namespace
} // namespace uitest
