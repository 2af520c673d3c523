// HMENU objects: reading menu templates, editing and reading items.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "handset/handset.h"
#include "handset/test/menus.h"

namespace {

// A menu template written as words: the header, then items.
class TemplateBytes {
public:
    // The header is two zero words. ExtendedVersion later turns the first of them into 1.
    TemplateBytes() { Words({0, 0}); }
    // Writes flags, id and text in that order. It returns the object itself so that a case can
    // chain its items.
    TemplateBytes &Item(WORD flags, WORD id, const std::u16string &text)
    {
        Words({flags, id});
        return Text(text);
    }
    // Has no id word, unlike Item. The entries written next are the pop-up's own, up to and
    // including the one that carries MF_END.
    TemplateBytes &Popup(WORD flags, const std::u16string &text)
    {
        Words({static_cast<WORD>(flags | MF_POPUP)});
        return Text(text);
    }
    TemplateBytes &Words(std::initializer_list<WORD> words)
    {
        for (WORD w : words) {
            // Low byte first: 2001 is 0x07D1 and is written as D1 07.
            bytes_.push_back(static_cast<BYTE>(w & 0xFF));
            bytes_.push_back(static_cast<BYTE>(w >> 8));
        }
        return *this;
    }
    // Always ends with a zero word, so an empty text is that one word alone. A case that needs an
    // unterminated text has to use Words.
    TemplateBytes &Text(const std::u16string &text)
    {
        for (char16_t c : text) Words({static_cast<WORD>(c)});
        return Words({0});
    }
    // Public so that a case can damage single bytes and FromTemplate can read the buffer.
    std::vector<BYTE> bytes_;
};

// Returns "?" when the call fails, so that a failure shows up in the compared text instead of
// passing for an empty label.
std::u16string ItemText(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    WCHAR buffer[64];
    info.dwTypeData = buffer;
    info.cch = 64;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return u"?";
    // After the call cch holds the text length. At 0 the buffer is left unread, since it starts
    // out uninitialised.
    return info.cch ? std::u16string(buffer, info.cch) : std::u16string();
}

// The menu as text: "Open#1, -, Tools[Zoom#2~*, Size#3o]"; ~ grayed, *
// checked, o radio-checked, - a separator.
std::string Describe(HMENU menu)
{
    std::string out;
    int count = GetMenuItemCount(menu);
    // A stale handle gives a count of -1, so the loop does not run and the result is empty.
    for (int i = 0; i < count; ++i) {
        if (i) out += ", ";
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            out += "-";
            continue;
        }
        // Narrows each unit to one char, so labels in these tests must stay within ASCII.
        for (char16_t c : ItemText(menu, i)) out += static_cast<char>(c);
        // A pop-up shows its items in brackets instead of an id; its own marks are not printed.
        if (state & MF_POPUP) {
            out += "[" + Describe(GetSubMenu(menu, i)) + "]";
            continue;
        }
        out += "#" + std::to_string(GetMenuItemID(menu, i));
        if (state & (MF_GRAYED | MF_DISABLED)) out += "~";
        // The radio flag alone prints nothing: "o" needs the check as well, and a check without
        // the flag prints "*".
        if ((state & MF_CHECKED) && (state & MFT_RADIOCHECK)) out += "o";
        else if (state & MF_CHECKED) out += "*";
    }
    return out;
}

// Passes the exact byte count, so a cut template really ends where the case cut it. The caller
// destroys the returned menu.
HMENU FromTemplate(const TemplateBytes &t)
{
    return handset::test::MenuFromTemplate(t.bytes_.data(), t.bytes_.size());
}

// One template and the text that Describe should give for it. The template comes from a function,
// so it is built when its test runs.
struct TemplateCase {
    const char *name;
    std::function<TemplateBytes()> make;
    const char *menu;  // nullptr: refused
};

class MenuTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(MenuTemplateTest, ReadsTheTemplateOrRefusesIt)
{
    const TemplateCase &c = GetParam();
    TemplateBytes t = c.make();
    HMENU menu = FromTemplate(t);
    // A refusal has to be a null handle together with ERROR_INVALID_DATA; either one alone fails
    // the case.
    if (!c.menu) {
        EXPECT_EQ(menu, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
        return;
    }
    // ASSERT ends the test here, so that Describe is not run on a null handle.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Describe(menu), c.menu);
    EXPECT_TRUE(DestroyMenu(menu));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, MenuTemplateTest,
    ::testing::Values(
        TemplateCase{"OneItem", [] { return TemplateBytes().Item(MF_END, 7, u"Only"); }, "Only#7"},
        TemplateCase{"PopupWithMarksAndSeparators",
                     [] {
                         // MF_END closes the list its entry stands in. On "Menu" it ends the top
                         // level, on "Zoom" the items of Menu, and on "x1" the items of Zoom. The
                         // entry with no flags, id or text must read as a separator, just like the
                         // one marked MF_SEPARATOR.
                         TemplateBytes t;
                         t.Popup(MF_END, u"Menu")
                             .Item(MF_GRAYED, 2001, u"Photo")
                             .Item(0, 0, u"")
                             .Item(MF_CHECKED, 2002, u"Video")
                             .Item(MF_SEPARATOR, 0, u"")
                             .Popup(MF_END, u"Zoom")
                             .Item(MF_END, 2101, u"x1");
                         return t;
                     },
                     "Menu[Photo#2001~, -, Video#2002*, -, Zoom[x1#2101]]"},
        TemplateCase{"TwoTopLevelPopups",
                     [] {
                         // "Left" lacks MF_END, so the top level goes on after its items. The mark
                         // on "A" closes only Left's own list, which makes "Right" a sibling and
                         // not a child.
                         TemplateBytes t;
                         t.Popup(0, u"Left").Item(MF_END, 1, u"A").Popup(MF_END, u"Right").Item(MF_END, 2, u"B");
                         return t;
                     },
                     "Left[A#1], Right[B#2]"},
        TemplateCase{"CutInsideAText",
                     [] {
                         // Four header bytes and three words make 10 bytes, and the data stops
                         // after the "A" with no terminating zero.
                         TemplateBytes t;
                         t.Words({MF_END, 5, u'A'});
                         return t;
                     },
                     nullptr},
        TemplateCase{"NoEndMark", [] { return TemplateBytes().Item(0, 1, u"A"); }, nullptr},
        TemplateCase{"PopupWithoutItems", [] { return TemplateBytes().Popup(MF_END, u"Empty"); }, nullptr},
        TemplateCase{"UnknownFlag", [] { return TemplateBytes().Item(MF_END | 0x4000, 1, u"Help"); }, nullptr},
        TemplateCase{"ExtendedVersion",
                     [] {
                         TemplateBytes t;
                         // The words are stored low byte first, so this makes the first header
                         // word 1. The rest is well formed, which leaves that word as the only
                         // ground for refusal.
                         t.bytes_[0] = 1;
                         t.Item(MF_END, 1, u"A");
                         return t;
                     },
                     nullptr}),
    [](const auto &info) { return info.param.name; });

// A menu "Open#1, -, Tools[Zoom#2, Size#3]" built by calls.
HMENU Sample()
{
    // In the result position 2 is the Tools pop-up while command 2 is Zoom inside it, so a test
    // that mixes up the two ways of addressing fails. Tools belongs to the menu once appended, and
    // destroying the menu frees both.
    HMENU tools = CreatePopupMenu();
    AppendMenuW(tools, MF_STRING, 2, u"Zoom");
    AppendMenuW(tools, MF_STRING, 3, u"Size");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"Open");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), u"Tools");
    return menu;
}

// An edit, the value it should return and the whole menu afterwards.
struct EditCase {
    const char *name;
    std::function<BOOL(HMENU)> edit;
    BOOL result;
    const char *menu;
};

class MenuEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(MenuEditTest, EditsTheItems)
{
    const EditCase &c = GetParam();
    HMENU menu = Sample();
    EXPECT_EQ(c.edit(menu), c.result);
    // Compared after failed edits too: a refused call has to leave every item as it was.
    EXPECT_EQ(Describe(menu), c.menu);
    DestroyMenu(menu);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, MenuEditTest,
    ::testing::Values(
        EditCase{"InsertAtTop", [](HMENU m) { return InsertMenuW(m, 0, MF_BYPOSITION | MF_STRING, 9, u"New"); },
                 TRUE, "New#9, Open#1, -, Tools[Zoom#2, Size#3]"},
        EditCase{"InsertMinusOneAppends",
                 [](HMENU m) { return InsertMenuW(m, static_cast<UINT>(-1), MF_BYPOSITION, 9, u"End"); }, TRUE,
                 "Open#1, -, Tools[Zoom#2, Size#3], End#9"},
        EditCase{"InsertPastTheEndAppends",
                 [](HMENU m) { return InsertMenuW(m, 40, MF_BYPOSITION | MF_GRAYED, 9, u"End"); }, TRUE,
                 "Open#1, -, Tools[Zoom#2, Size#3], End#9~"},
        EditCase{"InsertSeparatorAtTop",
                 [](HMENU m) { return InsertMenuW(m, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr); }, TRUE,
                 "-, Open#1, -, Tools[Zoom#2, Size#3]"},
        EditCase{"InsertByCommandGoesIntoTheSubmenu",
                 [](HMENU m) { return InsertMenuW(m, 3, MF_BYCOMMAND, 8, u"Fit"); }, TRUE,
                 "Open#1, -, Tools[Zoom#2, Fit#8, Size#3]"},
        EditCase{"InsertByMissingCommand", [](HMENU m) { return InsertMenuW(m, 77, MF_BYCOMMAND, 8, u"Fit"); },
                 FALSE, "Open#1, -, Tools[Zoom#2, Size#3]"},
        EditCase{"InsertPopup",
                 [](HMENU m) {
                     // Once inserted, this pop-up belongs to the sample menu, so the test's one
                     // DestroyMenu covers it.
                     HMENU sub = CreatePopupMenu();
                     AppendMenuW(sub, MF_STRING, 5, u"In");
                     return InsertMenuW(m, 1, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Send");
                 },
                 TRUE, "Open#1, Send[In#5], -, Tools[Zoom#2, Size#3]"},
        EditCase{"RemoveByPosition", [](HMENU m) { return RemoveMenu(m, 1, MF_BYPOSITION); }, TRUE,
                 "Open#1, Tools[Zoom#2, Size#3]"},
        EditCase{"RemoveByCommandInSubmenu", [](HMENU m) { return RemoveMenu(m, 2, MF_BYCOMMAND); }, TRUE,
                 "Open#1, -, Tools[Size#3]"},
        EditCase{"RemovePastTheEnd", [](HMENU m) { return RemoveMenu(m, 3, MF_BYPOSITION); }, FALSE,
                 "Open#1, -, Tools[Zoom#2, Size#3]"},
        EditCase{"DeleteByCommand", [](HMENU m) { return DeleteMenu(m, 1, MF_BYCOMMAND); }, TRUE,
                 "-, Tools[Zoom#2, Size#3]"},
        EditCase{"RadioMarkInTheHoldingMenu",
                 [](HMENU m) {
                     // Zoom gets a plain check first. The radio call over commands 2 to 3 must
                     // then clear it and mark Size, although both items sit in the submenu and the
                     // call names the top menu.
                     CheckMenuItem(m, 2, MF_BYCOMMAND | MF_CHECKED);
                     return CheckMenuRadioItem(m, 2, 3, 3, MF_BYCOMMAND);
                 },
                 TRUE, "Open#1, -, Tools[Zoom#2, Size#3o]"},
        EditCase{"RadioMarkLeavesItemsOutsideTheRange",
                 [](HMENU m) {
                     // The same start, but the range is 3 to 3, so Zoom lies outside it and must
                     // keep its check.
                     CheckMenuItem(m, 2, MF_BYCOMMAND | MF_CHECKED);
                     return CheckMenuRadioItem(m, 3, 3, 3, MF_BYCOMMAND);
                 },
                 TRUE, "Open#1, -, Tools[Zoom#2*, Size#3o]"},
        EditCase{"RadioMarkOfAMissingItem", [](HMENU m) { return CheckMenuRadioItem(m, 2, 9, 9, MF_BYCOMMAND); },
                 FALSE, "Open#1, -, Tools[Zoom#2, Size#3]"},
        EditCase{"GrayByCommand",
                 [](HMENU m) { return static_cast<BOOL>(EnableMenuItem(m, 3, MF_BYCOMMAND | MF_GRAYED) == 0); },
                 TRUE, "Open#1, -, Tools[Zoom#2, Size#3~]"},
        EditCase{"GrayByPosition",
                 [](HMENU m) { return static_cast<BOOL>(EnableMenuItem(m, 0, MF_BYPOSITION | MF_GRAYED) == 0); },
                 TRUE, "Open#1~, -, Tools[Zoom#2, Size#3]"}),
    [](const auto &info) { return info.param.name; });

TEST(MenuItems, PreviousStatesAndMissingItems)
{
    HMENU menu = Sample();
    // These calls return the state from before the change, so each second call reports what the
    // first one set. A missing item gives -1, which differs from every valid previous state.
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 99, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND | MF_GRAYED), -1);
    // The way a caller asks whether the menu holds an item.
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
    // An enabled, unchecked text item has state 0, so callers must compare with -1 to learn
    // whether an item exists.
    EXPECT_EQ(GetMenuState(menu, 3, MF_BYCOMMAND), 0u);
    // For a pop-up the item count sits above the low byte: Tools holds two items, which gives 2 <<
    // 8 combined with MF_POPUP.
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (2 << 8)));
    EXPECT_EQ(GetMenuItemID(menu, 2), static_cast<UINT>(-1));  // a pop-up
    EXPECT_EQ(GetMenuItemID(menu, 1), 0u);                     // a separator
    EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1));  // past the end
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
    DestroyMenu(menu);
}

TEST(MenuItems, DeleteDestroysTheSubmenuAndRemoveKeepsIt)
{
    HMENU menu = Sample();
    // Fetched first, because after the removal the menu no longer leads to this handle.
    HMENU tools = GetSubMenu(menu, 2);
    ASSERT_TRUE(RemoveMenu(menu, 2, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(tools));
    // Putting the removed pop-up back shows that its handle is still usable, and hands it to the
    // menu again.
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(tools), u"Tools"));
    // Position 0 now, since the pop-up was put back at the top. Deleting must destroy it, where
    // removing did not.
    ASSERT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(tools));
    DestroyMenu(menu);
}

TEST(MenuItems, DestroyTakesTheSubmenusAndStaleHandlesFail)
{
    HMENU menu = Sample();
    // Has to be read while the menu exists; it is needed below to show that the submenu went too.
    HMENU tools = GetSubMenu(menu, 2);
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(tools));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    // Read directly after the failing count, before another call can change the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_FALSE(AppendMenuW(tools, MF_STRING, 1, u"x"));
}

TEST(MenuItems, ItemInfoGivesTextLengthIdStateAndSubmenu)
{
    HMENU menu = Sample();
    MENUITEMINFOW info{};
    info.cbSize = MENUITEMINFO_SIZE32;  // what 32-bit callers pass
    info.fMask = MIIM_TYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU;
    // With dwTypeData null only the length comes back, 4 for "Zoom". The item lies in the Tools
    // submenu, so the search by command has to go below the top level.
    ASSERT_TRUE(GetMenuItemInfoW(menu, 2, FALSE, &info));  // "Zoom" by command
    EXPECT_EQ(info.cch, 4u);
    EXPECT_EQ(info.wID, 2u);
    EXPECT_EQ(info.fState, 0u);
    EXPECT_EQ(info.hSubMenu, nullptr);
    WCHAR small[3];
    info.dwTypeData = small;
    // Set again because the first call overwrote it with the text length. Room for three units
    // means two characters and the terminator, so "Tools" becomes "To".
    info.cch = 3;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 2, TRUE, &info));  // "Tools" by position, cut to fit
    EXPECT_EQ(std::u16string(small), u"To");
    EXPECT_EQ(info.hSubMenu, GetSubMenu(menu, 2));
    DestroyMenu(menu);
}

TEST(MenuItems, CallsOutsideTheirSubsetFailLoudly)
{
    bool aborts = handset::test::UnsupportedAborts();
    // Must come before the calls below, which are meant to be refused with an error the test can
    // read. The earlier setting is put back at the end, and the checks in between are EXPECT so
    // that a failed one does not skip that.
    handset::test::SetUnsupportedAborts(false);
    HMENU menu = Sample();
    EXPECT_FALSE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_BITMAP, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_FALSE(CheckMenuRadioItem(menu, 2, 3, 3, MF_BYPOSITION));
    MENUITEMINFOW info{};
    // Neither the native nor the 32-bit record size, so the call has to refuse it.
    info.cbSize = 12;
    EXPECT_FALSE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    // Still the three sample items: the refused bitmap insert added nothing.
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    DestroyMenu(menu);
    handset::test::SetUnsupportedAborts(aborts);
}

} // namespace
