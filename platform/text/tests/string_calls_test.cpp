// The handset's string calls: stepping through characters and the lstr family.
#include <string>

#include <gtest/gtest.h>

#include "handset/text.h"

namespace {

// Checks the calls that step through text by whole characters, and the copying, joining and
// comparing calls that accept null. The stepping tests compare pointers into short arrays, so a
// surrogate pair shows as a step of two units. The copy test uses '#' as a guard beyond the bound.
TEST(StringCalls, CharNextStepsOverPairsAndStopsAtTheEnd)
{
    const WCHAR text[] = u"a\U0001F600b";
    EXPECT_EQ(CharNextW(text), text + 1);
    EXPECT_EQ(CharNextW(text + 1), text + 3); // one character, two units
    EXPECT_EQ(CharNextW(text + 3), text + 4);
    EXPECT_EQ(CharNextW(text + 4), text + 4); // stays on the NUL
    const WCHAR lone[] = {0xD800, u'x', 0};
    EXPECT_EQ(CharNextW(lone), lone + 1);
}

TEST(StringCalls, CharPrevStepsBackNeverBeforeStart)
{
    // The units are a at 0, the pair at 1 and 2, b at 3 and the NUL at 4.
    const WCHAR text[] = u"a\U0001F600b";
    EXPECT_EQ(CharPrevW(text, text + 4), text + 3);
    EXPECT_EQ(CharPrevW(text, text + 3), text + 1);
    EXPECT_EQ(CharPrevW(text, text + 1), text);
    EXPECT_EQ(CharPrevW(text, text), text);
    // The low half at the start has no high half before it to join.
    EXPECT_EQ(CharPrevW(text + 2, text + 3), text + 2);
    const WCHAR *path = u"\\Storage Card";
    // Starting from the NUL, one step back reaches the last character of the path.
    EXPECT_EQ(*CharPrevW(path, path + lstrlenW(path)), u'd');
}

TEST(StringCalls, BoundedCopy)
{
    struct Row {
        int maxLength;
        const char16_t *result;
    };
    // maxLength counts the NUL, so 4 keeps three characters and 5 is the first to hold all of
    // abcd.
    const Row rows[] = {{1, u""}, {2, u"a"}, {4, u"abc"}, {5, u"abcd"}, {9, u"abcd"}};
    for (const Row &row : rows) {
        WCHAR buffer[10];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(lstrcpynW(buffer, u"abcd", row.maxLength), buffer);
        EXPECT_EQ(std::u16string(buffer), row.result) << "maxLength " << row.maxLength;
        EXPECT_EQ(buffer[row.maxLength], u'#') << "maxLength " << row.maxLength; // nothing past the bound
    }
    // A length of 0 writes nothing, not even a terminator.
    WCHAR untouched[2] = {u'#', u'#'};
    lstrcpynW(untouched, u"abc", 0);
    EXPECT_EQ(untouched[0], u'#');
}

TEST(StringCalls, NullIsTheEmptyText)
{
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrcmpW(nullptr, u""), 0);
    // Null sorts as an empty text does, before any text with characters.
    EXPECT_EQ(lstrcmpW(nullptr, u"a"), -1);
    EXPECT_EQ(lstrcmpiW(u"A", nullptr), 1);
    WCHAR buffer[4] = u"x";
    lstrcatW(buffer, nullptr);
    EXPECT_EQ(std::u16string(buffer), u"x");
}

TEST(StringCalls, ComparisonsGiveMinusOneZeroOne)
{
    EXPECT_EQ(lstrcmpW(u"abc", u"abz"), -1);
    EXPECT_EQ(lstrcmpW(u"abz", u"abc"), 1);
    // Without folding, 'A' (0x41) comes before 'a' (0x61).
    EXPECT_EQ(lstrcmpW(u"ABC", u"abc"), -1);
    EXPECT_EQ(lstrcmpiW(u"ABC", u"abc"), 0);
    EXPECT_EQ(lstrcmpiW(u"\u00C9COLE", u"\u00E9cole"), 0);
    EXPECT_EQ(lstrcmpiW(u"b", u"A"), 1);
}

} // namespace
