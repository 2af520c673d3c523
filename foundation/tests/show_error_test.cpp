/*
 * Checks the error box by hooking message boxes, so no test waits for a user, and by comparing the
 * recorded text, type, caption and owner with expected values. A table covers how the text is put
 * together and how the box type is mapped. Most expected texts are loaded from the same string
 * resources the box uses, so rewording a plain string breaks nothing. Two further tests cover an
 * owner handle that is no window and an error object that must stay unchanged.
 */
#include "foundation/show_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/error_ids.h"
#include "foundation/tests/test_ids.h"
#include "foundation/tests/test_support.h"
#include "foundation/yx_exception.h"
#include "handset/test/msgbox.h"
#include "handset/user.h"

namespace {

using foundation_test::Lines;
using foundation_test::LoadText;

struct BoxCase {
    // Run only after the hook is in place; a call made while the table is built would open a real
    // box.
    const char *name;
    std::function<int()> show;
    std::u16string text;
    // The type the box must receive after mapping: 0x32 asks for abort, retry, ignore (2) with
    // icon bits 0x30 and must arrive as 0x35, which is retry, cancel (5) with the same icon.
    UINT type;
};

TEST(ShowErrorMessage, Table)
{
    const std::u16string fileIo = LoadText(IDS_ERR_FILE_IO);
    const std::u16string shortWrite = LoadText(IDS_ERR_SHORT_WRITE);
    const std::u16string noImage = LoadText(IDS_ERR_NO_IMAGE);
    const std::u16string longText = LoadText(IDS_TEST_LONG_TEXT);
    // Longer by itself than the 1023 characters a whole box text may have.
    const std::u16string longName(2000, u'n');
    // The 255 character cut is only tested if the resource is longer than that.
    ASSERT_EQ(longText.size(), 300u);

    const BoxCase cases[] = {
        {"the text alone; type 0 is an exclamation box with OK",
         [] { return ShowErrorMessage(nullptr, IDS_ERR_FILE_IO, 0, 0, 0, 0, 0, nullptr); }, fileIo,
         MB_ICONEXCLAMATION | MB_OK},
        {"a detail joins with a line feed",
         [] { return ShowErrorMessage(nullptr, IDS_ERR_FILE_IO, IDS_ERR_SHORT_WRITE, 0x30, 0, 0, 0, nullptr); },
         Lines(fileIo, shortWrite), 0x30},
        {"a detail without a string adds no line",
         [] { return ShowErrorMessage(nullptr, IDS_ERR_FILE_IO, IDS_TEST_NO_STRING, 0x30, 0, 0, 0, nullptr); },
         fileIo, 0x30},
        {"a text id without a string shows 46001",
         [] { return ShowErrorMessage(nullptr, IDS_TEST_NO_STRING, 0, 0x30, 0, 0, 0, nullptr); },
         LoadText(IDS_ERR_UNKNOWN), 0x30},
        {"the arguments format text and detail together",
         [] {
             // Text and detail draw on one argument list in order: the text takes the name and -3,
             // the detail takes the 7 that is left.
             return ShowErrorMessage(nullptr, IDS_TEST_FORMAT, IDS_TEST_DETAIL, 0x21, 0, 0, 0, nullptr, u"a.jpg",
                                     -3, 7u);
         },
         u"Cannot open a.jpg (-3).\nStep 7", 0x21},
        {"no codes line while code1 is 0",
         [] { return ShowErrorMessage(nullptr, IDS_ERR_FILE_IO, 0, 0x30, 0, 5, 6, nullptr); }, fileIo, 0x30},
        {"three codes when code1 is not 0",
         [] { return ShowErrorMessage(nullptr, IDS_ERR_FILE_IO, 0, 0x30, 1, 5, 6, nullptr); },
         Lines(fileIo, u"1:5:6"), 0x30},
        {"the error's text, with its four codes, after the three codes",
         [] {
             CYxException ex(IDS_ERR_NO_IMAGE, ERRMOD_BMP_DECODER, 2, 3, 4);
             // Two codes lines appear: 9:8:7 belongs to the call, and 38001:2:3:4 is part of the
             // error's own text.
             return ShowErrorMessage(nullptr, IDS_ERR_FILE_IO, 0, 0x30, 9, 8, 7, &ex);
         },
         Lines(Lines(Lines(fileIo, u"9:8:7"), noImage), u"38001:2:3:4"), 0x30},
        {"each loaded string at most 255 characters",
         [] {
             CYxException ex(IDS_TEST_LONG_TEXT);
             // Three parts of 255 and two line feeds make 767 characters, below the 1023 limit, so
             // only the cut of each string shows here.
             return ShowErrorMessage(nullptr, IDS_TEST_LONG_TEXT, IDS_TEST_LONG_TEXT, 0x30, 0, 0, 0, &ex);
         },
         Lines(Lines(longText.substr(0, 255), longText.substr(0, 255)), longText.substr(0, 255)), 0x30},
        {"the whole text cut at 1023 characters",
         [&longName] {
             CYxException ex(IDS_ERR_NO_IMAGE);
             // "Cannot open " takes 12 characters, so 1011 of the name fill the rest and neither
             // the codes nor the error's text fits.
             return ShowErrorMessage(nullptr, IDS_TEST_FORMAT, 0, 0x30, 1, 2, 3, &ex, longName.c_str(), 1);
         },
         (u"Cannot open " + longName).substr(0, 1023), 0x30},
        {"abort, retry, ignore becomes retry, cancel",
         [] { return ShowErrorMessage(nullptr, IDS_ERR_FILE_IO, 0, MB_ABORTRETRYIGNORE, 0, 0, 0, nullptr); },
         fileIo, MB_RETRYCANCEL},
        {"... keeping the other bits",
         [] { return ShowErrorMessage(nullptr, IDS_ERR_FILE_IO, 0, 0x32, 0, 0, 0, nullptr); }, fileIo, 0x35},
        {"other types pass unchanged",
         [] { return ShowErrorMessage(nullptr, IDS_ERR_FILE_IO, 0, 0x121, 0, 0, 0, nullptr); }, fileIo, 0x121},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(c.name);
        handset::test::MessageBoxHook hook;
        // The answer differs from a plain OK, so the check below proves that the user's choice is
        // returned.
        hook.Answer({IDRETRY});
        EXPECT_EQ(c.show(), IDRETRY);
        auto boxes = hook.Boxes();
        // Must be an ASSERT, because the lines below index the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].type, c.type);
        EXPECT_EQ(boxes[0].caption, u"Foundation");
        EXPECT_EQ(boxes[0].owner, nullptr);
    }
}

TEST(ShowErrorMessage, AnOwnerThatIsNoWindowGivesTheActiveWindow)
{
    handset::test::MessageBoxHook hook;
    HWND gone = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1230));
    // Guards the made-up handle value, which could by chance belong to a real window.
    ASSERT_FALSE(IsWindow(gone));
    ShowErrorMessage(gone, IDS_ERR_FILE_IO, 0, 0, 0, 0, 0, nullptr);
    auto boxes = hook.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, GetActiveWindow());
}

TEST(ShowErrorMessage, ShowsAnErrorsTextWithoutChangingIt)
{
    CYxException ex(IDS_ERR_FILE_IO, 1, 2, 3, 4);
    WCHAR before[CYxException::kTextChars];
    // The text is built on first use, so reading it here gives the box a finished text; a second
    // read afterwards shows whether the box altered it.
    ASSERT_TRUE(ex.GetErrorMessage(before, CYxException::kTextChars));
    handset::test::MessageBoxHook hook;
    ShowErrorMessage(nullptr, IDS_ERR_GENERAL, 0, 0, 0, 0, 0, &ex);
    WCHAR after[CYxException::kTextChars];
    ASSERT_TRUE(ex.GetErrorMessage(after, CYxException::kTextChars));
    EXPECT_EQ(std::u16string(after), std::u16string(before));
    EXPECT_EQ(hook.Boxes().at(0).text, Lines(LoadText(IDS_ERR_GENERAL), before));
}

} // namespace
