// The C library's wide-string functions on WCHAR, beside libc's own.
#include <cwchar>
#include <cwctype>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "handset/text.h"

namespace {

// libc's wchar_t functions and ours live side by side: the argument type picks.
static_assert(std::is_same_v<decltype(wcslen(u"a")), size_t>);
// The result is const when the argument is, and the next line checks that a mutable text gives a
// mutable pointer.
static_assert(std::is_same_v<decltype(wcschr(u"a", u'a')), const WCHAR *>);
static_assert(std::is_same_v<decltype(wcschr(static_cast<WCHAR *>(nullptr), u'a')), WCHAR *>);
static_assert(std::is_same_v<decltype(wcschr(L"a", L'a')), const wchar_t *>);
// The result is a WCHAR, so it can be stored back into a text without a cast.
static_assert(std::is_same_v<decltype(towlower(u'A')), WCHAR>);
static_assert(std::is_same_v<decltype(iswspace(u' ')), int>);
// The result is the 32-bit LONG and not the host's long, which may be wider.
static_assert(std::is_same_v<decltype(wcstol(u"1", static_cast<WCHAR **>(nullptr), 10)), LONG>);
static_assert(std::is_same_v<decltype(wcstok(static_cast<WCHAR *>(nullptr), u" ", static_cast<WCHAR **>(nullptr))), WCHAR *>);

TEST(WideStringFunctions, LibcFunctionsStillServeWcharT)
{
    EXPECT_EQ(std::wcslen(L"four"), 4u);
    // Unqualified calls choose by the type of the literal: L"" reaches libc's function and u"" the
    // one for WCHAR.
    EXPECT_EQ(wcslen(L"four"), 4u);
    EXPECT_EQ(wcslen(u"five!"), 5u);
    WCHAR buffer[8];
    wcscpy(buffer, u"abc");
    wcscat(buffer, u"de");
    EXPECT_EQ(std::u16string(buffer), u"abcde");
}

// Reduces a comparison's result to -1, 0 or 1, because the C library promises only its sign: 32
// becomes 1 and -7 becomes -1.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(WideStringFunctions, Comparison)
{
    struct Row {
        const WCHAR *a;
        const WCHAR *b;
        int cmp;
        int icmp;
    };
    // The last row shows the direction of folding: '_' is 0x5F, between 'A' (0x41) and 'a' (0x61),
    // so a_b sorts after aAb as it stands but before it once the A is lowered.
    const Row rows[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"abd", -1, -1},
        {u"ab", u"abc", -1, -1},
        {u"ABC", u"abc", -1, 0},
        {u"", u"", 0, 0},
        {u"\u00C4RGER", u"\u00E4rger", -1, 0},                // Latin-1 letters
        {u"\u03A3\u0391\u03A3", u"\u03C3\u03B1\u03C2", -1, 0}, // final sigma folds to sigma
        {u"\u041F\u0420\u0418", u"\u043F\u0440\u0438", -1, 0}, // Cyrillic
        {u"\u212A", u"k", 1, 0},                                // Kelvin sign
        {u"\uFF21", u"\uFF41", -1, 0},                          // full-width letters
        {u"\uFFFF", u"a", 1, 1},                                // unsigned code units
        {u"a_b", u"aAb", 1, -1},                                // folds to lower case before comparing
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        EXPECT_EQ(Sign(wcscmp(row.a, row.b)), row.cmp);
        // Swapping the arguments must turn the sign around, or a sort built on the comparison
        // would have no consistent order.
        EXPECT_EQ(Sign(wcscmp(row.b, row.a)), -row.cmp);
        EXPECT_EQ(Sign(_wcsicmp(row.a, row.b)), row.icmp);
        EXPECT_EQ(Sign(_wcsicmp(row.b, row.a)), -row.icmp);
    }
}

TEST(WideStringFunctions, BoundedComparisonStopsAtCountOrEnd)
{
    // The texts differ in the fourth unit, so a count of 3 finds them equal and 4 does not. A
    // count beyond the end stops at the common NUL.
    EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
    EXPECT_LT(wcsncmp(u"abcX", u"abcY", 4), 0);
    EXPECT_EQ(wcsncmp(u"ab", u"ab", 10), 0);
    EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcY", 3), 0);
    EXPECT_NE(_wcsnicmp(u"ABCx", u"abcY", 4), 0);
    EXPECT_EQ(_wcsnicmp(u"\u00C9t\u00E9", u"\u00E9T\u00C9", 3), 0);
    EXPECT_EQ(_wcsnicmp(u"a", u"b", 0), 0);
}

TEST(WideStringFunctions, BoundedCopyPadsAndMayLeaveNoTerminator)
{
    WCHAR buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    wcsncpy(buffer, u"ab", 5);
    // The copy fills all five units, padding with NULs, and leaves the sixth alone. Both strings
    // are built with an explicit length because a plain comparison would end at the first NUL.
    EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"ab\0\0\0#", 6));

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    wcsncpy(buffer, u"abcdefgh", 3);
    // A source longer than the count leaves no terminator, so the buffer can only be read by
    // length here.
    EXPECT_EQ(std::u16string(buffer, 6), u"abc###");

    WCHAR joined[8] = u"ab";
    // Here the count leaves out the NUL, which is added after it: 2 + 3 characters and the NUL
    // take six of the eight units.
    wcsncat(joined, u"cdefgh", 3);
    EXPECT_EQ(std::u16string(joined), u"abcde");
}

TEST(WideStringFunctions, Searches)
{
    // The units are a, \\, b, \\, c, ., d at indexes 0 to 6, with the NUL at 7.
    const WCHAR *text = u"a\\b\\c.d";
    EXPECT_EQ(wcschr(text, u'\\'), text + 1);
    EXPECT_EQ(wcsrchr(text, u'\\'), text + 3);
    EXPECT_EQ(wcschr(text, u'x'), nullptr);
    EXPECT_EQ(wcschr(text, u'\0'), text + 7); // the terminator is part of the text
    EXPECT_EQ(wcsrchr(text, u'\0'), text + 7);
    EXPECT_EQ(wcsstr(text, u"b\\c"), text + 2);
    EXPECT_EQ(wcsstr(text, u""), text);
    EXPECT_EQ(wcsstr(text, u"c.d.e"), nullptr);
    const WCHAR *overlap = u"aaab";
    // The attempt at index 0 fails on its third unit, yet the match starts at index 1, so the
    // search may not skip the units it has already compared.
    EXPECT_EQ(wcsstr(overlap, u"aab"), overlap + 1);
    // The earliest unit in the text decides, not the order of the set: the backslash at 1 comes
    // before the dot at 5.
    EXPECT_EQ(wcspbrk(text, u".\\"), text + 1);
    EXPECT_EQ(wcspbrk(text, u"xyz"), nullptr);
    EXPECT_EQ(wcsspn(u"  \tx ", u" \t"), 3u);
    EXPECT_EQ(wcscspn(u"abc|d", u"|"), 3u);
    // With no delimiter in the text the count is the whole length.
    EXPECT_EQ(wcscspn(u"abc", u"|"), 3u);
}

// Takes the text by value because wcstok writes NULs into it. The first call passes the text,
// later ones pass null and go on from context. Brackets make the borders of each token visible,
// including spaces inside it.
std::u16string Tokens(std::u16string text, const WCHAR *delimiters)
{
    std::u16string joined;
    WCHAR *context = nullptr;
    for (WCHAR *token = wcstok(text.data(), delimiters, &context); token != nullptr;
         token = wcstok(nullptr, delimiters, &context)) {
        joined += u"[" + std::u16string(token) + u"]";
    }
    return joined;
}

TEST(WideStringFunctions, TokeniserDropsEmptyTokens)
{
    struct Row {
        const char16_t *text;
        const WCHAR *delimiters;
        const char16_t *tokens;
    };
    // A run of delimiters separates only once, and those at the ends yield nothing. Spaces stay in
    // a token unless the set names them, and an empty set leaves the text whole.
    const Row rows[] = {
        {u"a||b", u"|", u"[a][b]"},
        {u"|", u"|", u""},
        {u"", u"|", u""},
        {u"||a|", u"|", u"[a]"},
        {u" a |  b ", u"|", u"[ a ][  b ]"},
        {u"a, b;c", u", ;", u"[a][b][c]"},
        {u"abc", u"", u"[abc]"},
    };
    for (const Row &row : rows) EXPECT_EQ(Tokens(row.text, row.delimiters), row.tokens) << "text " << (&row - rows);
}

// The inner loop splits "a b" between two calls of the outer one. The two positions live in
// separate context pointers; a single hidden position would be lost to the inner loop, and "c d"
// would never be reached.
TEST(WideStringFunctions, TokeniserIsReentrant)
{
    std::u16string outer = u"a b|c d";
    WCHAR *outerContext = nullptr;
    std::u16string seen;
    for (WCHAR *part = wcstok(outer.data(), u"|", &outerContext); part != nullptr;
         part = wcstok(nullptr, u"|", &outerContext)) {
        WCHAR *innerContext = nullptr;
        for (WCHAR *word = wcstok(part, u" ", &innerContext); word != nullptr; word = wcstok(nullptr, u" ", &innerContext)) {
            seen += word;
            seen += u'.';
        }
        seen += u'/';
    }
    EXPECT_EQ(seen, u"a.b./c.d./");
    // Asked again after the end, it stays at the end.
    EXPECT_EQ(wcstok(nullptr, u"|", &outerContext), nullptr);
}

} // namespace
