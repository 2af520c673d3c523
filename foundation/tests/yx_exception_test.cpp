/*
 * Checks how an error object builds, keeps and copies out its text. Without the format flag the
 * text is built at the first GetErrorMessage from the id's string and the codes; with the flag,
 * the constructor or Set formats it at once with the caller's arguments. The tests cover both
 * ways, the fallback text, the cuts at either size limit and reuse through Set. The last one
 * covers which objects Delete really frees.
 */
#include "foundation/yx_exception.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/error_ids.h"
#include "foundation/tests/test_ids.h"
#include "foundation/tests/test_support.h"
#include "handset/text.h"

namespace {

using foundation_test::Lines;
using foundation_test::LoadText;
using foundation_test::TracedError;

// maxChars must not exceed the local buffer, which has 8 characters more than the longest text
// needs.
std::u16string Message(CYxException &e, UINT maxChars = CYxException::kTextChars)
{
    WCHAR buffer[CYxException::kTextChars + 8];
    EXPECT_TRUE(e.GetErrorMessage(buffer, maxChars));
    return buffer;
}

struct TextCase {
    const char *name;
    DWORD id, code1, code2, code3, code4;
    // Differs from id in the fallback rows, where the 46001 text stands in for a missing string.
    DWORD textId;             // whose string the text starts with
    const char16_t *codes;    // the codes line, or null for none
};

// One code that is not 0 is enough to print all four, so code4 = 7 alone gives 0:0:0:7.
const TextCase kTextCases[] = {
    {"all codes zero: no codes line", IDS_ERR_FILE_IO, 0, 0, 0, 0, IDS_ERR_FILE_IO, nullptr},
    {"all four codes", IDS_ERR_NAME_INVALID_CHAR, ERRMOD_FILE_NAME, 2100, 10, 0, IDS_ERR_NAME_INVALID_CHAR,
     u"100:2100:10:0"},
    {"code4 alone", IDS_ERR_GENERAL, 0, 0, 0, 7, IDS_ERR_GENERAL, u"0:0:0:7"},
    {"codes are unsigned 32 bits", IDS_ERR_GENERAL, 0xFFFFFFFF, 0x80000000, 1, 0, IDS_ERR_GENERAL,
     u"4294967295:2147483648:1:0"},
    {"an id without a string: the 46001 text", IDS_TEST_NO_STRING, 0, 0, 0, 0, IDS_ERR_UNKNOWN, nullptr},
    {"the fallback keeps the codes", IDS_TEST_NO_STRING, ERRMOD_JPEG_DECODER, 5, 0, 0, IDS_ERR_UNKNOWN,
     u"38002:5:0:0"},
    {"a module's own message id", IDS_TEST_CAPTION, 0, 0, 0, 0, IDS_TEST_CAPTION, nullptr},
    {"lazy build ignores conversions", IDS_TEST_FORMAT, 0, 0, 0, 0, IDS_TEST_FORMAT, nullptr},
};

TEST(ErrorText, BuiltOnFirstUseAndTheSameOnTheSecond)
{
    for (const TextCase &c : kTextCases) {
        SCOPED_TRACE(c.name);
        CYxException e(c.id, c.code1, c.code2, c.code3, c.code4);
        // An empty text marks an object whose text has not been built yet.
        EXPECT_EQ(e.text[0], 0) << "built before first use";
        std::u16string expected = LoadText(c.textId);
        // Without this, a missing resource could match an equally empty result.
        ASSERT_FALSE(expected.empty());
        if (c.codes)
            expected = Lines(expected, c.codes);
        EXPECT_EQ(Message(e), expected);
        // A handler reads the text, then the error box reads it again.
        EXPECT_EQ(Message(e), expected);
    }
}

TEST(ErrorText, CopyOutIsCutToMaxChars)
{
    CYxException e(IDS_ERR_FILE_IO, 1, 2, 3, 4);
    const std::u16string whole = Message(e);
    const UINT length = static_cast<UINT>(whole.size());
    struct Row {
        // Counts the closing NUL, which length does not: length + 1 holds the whole text, length
        // loses the last character, and 1 leaves room for the NUL alone.
        UINT maxChars;
        std::u16string expected;
    } rows[] = {
        {length + 1, whole},
        {length + 100, whole},
        {length, whole.substr(0, length - 1)},
        {2, whole.substr(0, 1)},
        {1, u""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.maxChars);
        WCHAR buffer[CYxException::kTextChars + 128];
        // The filler makes every character written visible.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        ASSERT_TRUE(e.GetErrorMessage(buffer, row.maxChars));
        EXPECT_EQ(std::u16string(buffer), row.expected);
        // The NUL is at index size, so size + 1 is the first place that must be untouched; for
        // maxChars 1 that is index 1.
        EXPECT_EQ(buffer[row.expected.size() + 1], u'#') << "wrote past the NUL";
    }
}

TEST(ErrorText, MaxCharsZeroWritesNothing)
{
    CYxException e(IDS_ERR_FILE_IO);
    // The 0 at the end lets the untouched buffer be compared as a string.
    WCHAR buffer[4] = {u'#', u'#', u'#', 0};
    EXPECT_FALSE(e.GetErrorMessage(buffer, 0));
    EXPECT_EQ(std::u16string(buffer), u"###");
}

TEST(ErrorText, SetEmptiesTheTextAndKeepsAutoDelete)
{
    CYxException e(IDS_ERR_FILE_IO, 1, 2, 3, 4);
    // Builds the text first, so that Set has an old one to clear; otherwise a stale text would go
    // unnoticed.
    Message(e);
    e.autoDelete = FALSE;
    e.Set(IDS_ERR_NAME_EMPTY);
    EXPECT_EQ(e.messageId, DWORD{IDS_ERR_NAME_EMPTY});
    // The OR is 0 only if all four codes are.
    EXPECT_EQ(e.code1 | e.code2 | e.code3 | e.code4, 0u);
    EXPECT_EQ(Message(e), LoadText(IDS_ERR_NAME_EMPTY));
    EXPECT_EQ(e.autoDelete, FALSE);
}

TEST(ErrorText, FormatNowUsesTheArguments)
{
    // When formatting at once, the fallback drops the codes: code1 = 9 leaves no codes line here,
    // whereas the text built on first use keeps it.
    const std::u16string noString = LoadText(IDS_ERR_UNKNOWN);
    struct Row {
        const char *name;
        DWORD id, code1;
        std::u16string expected;
    } rows[] = {
        {"formatted", IDS_TEST_FORMAT, 0, u"Cannot open photo.jpg (-5)."},
        {"formatted, with codes", IDS_TEST_FORMAT, 9, u"Cannot open photo.jpg (-5).\n9:0:0:0"},
        {"no string: 46001 without codes", IDS_TEST_NO_STRING, 9, noString},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CYxException e(row.id, row.code1, 0, 0, 0, TRUE, u"photo.jpg", -5);
        // Reads the member directly to prove that the constructor already built the text.
        EXPECT_EQ(std::u16string(e.text), row.expected);
        EXPECT_EQ(Message(e), row.expected);
        // Starts with a different text and codes that are all set, so anything Set failed to
        // replace would show.
        CYxException reused(IDS_ERR_GENERAL, 1, 1, 1, 1);
        Message(reused);
        reused.Set(row.id, row.code1, 0, 0, 0, TRUE, u"photo.jpg", -5);
        EXPECT_EQ(Message(reused), row.expected);
    }
}

TEST(ErrorText, FormatNowIsCutAtTheTextSize)
{
    // Long enough to overflow the object's text, with the cut falling inside the name.
    std::u16string name(700, u'n');
    CYxException e(IDS_TEST_FORMAT, 0, 0, 0, 0, TRUE, name.c_str(), 1);
    std::u16string text = e.text;
    EXPECT_EQ(text.size(), CYxException::kTextChars - 1);
    EXPECT_EQ(text, (u"Cannot open " + name).substr(0, CYxException::kTextChars - 1));
}

TEST(ErrorObject, DeleteFreesOnlyAutoDeleteObjects)
{
    std::vector<std::string> journal;
    auto *kept = new TracedError(journal, 1);
    kept->autoDelete = FALSE;
    kept->Delete();
    EXPECT_TRUE(journal.empty());
    auto *freed = new TracedError(journal, 2);
    EXPECT_EQ(freed->autoDelete, TRUE);
    freed->Delete();
    EXPECT_EQ(journal, std::vector<std::string>{"deleted 2"});
    // Delete left this object alone, so the test frees it. This has to follow the comparison,
    // because the destructor adds "deleted 1" to the journal.
    delete kept;
}

} // namespace
