// Number parsing: 32-bit results, bases, prefixes and where parsing stops.
#include <climits>

#include <gtest/gtest.h>

#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/text.h"
#include "quiet_unsupported.h"

namespace {

// Runs tables of texts through wcstol, wcstoul and the _wto functions and compares the values and,
// for wcstol, where parsing stopped. Results saturate at the limits of 32 bits, even where the
// host's long is wider. Text without digits gives 0 and leaves the end pointer at the start; a bad
// base does the same and also sets the last error, which the test clears beforehand.
TEST(NumberParsing, SignedValues)
{
    struct Row {
        const WCHAR *text;
        int base;
        LONG value;
        int consumed; // characters up to *end
    };
    // The count includes white space, sign and prefix: "  -12abc" uses two spaces, the sign and
    // two digits, 5 in all. In base 0 a leading 0 means octal, so "019" stops before the 9 with
    // value 1.
    const Row rows[] = {
        {u"42", 10, 42, 2},
        {u"  -12abc", 10, -12, 5},
        {u"\t+7", 10, 7, 3},
        {u"0x1F", 0, 31, 4},
        {u"0X1f", 16, 31, 4},
        {u"1f", 16, 31, 2},
        {u"0x", 16, 0, 1}, // a prefix without digits: the 0 alone
        {u"017", 0, 15, 3},
        {u"019", 0, 1, 2},
        {u"z", 36, 35, 1},
        {u"2147483647", 10, INT32_MAX, 10},
        {u"2147483648", 10, INT32_MAX, 10},
        {u"-2147483648", 10, INT32_MIN, 11},
        {u"-2147483649", 10, INT32_MIN, 11},
        {u"99999999999999999999", 10, INT32_MAX, 20},
        {u"", 10, 0, 0},
        {u"   ", 10, 0, 0},
        {u"-", 10, 0, 0},
        {u"abc", 10, 0, 0},
        {u"\u3000" u"5", 10, 5, 2}, // ideographic space is white space
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        WCHAR *end = nullptr;
        EXPECT_EQ(wcstol(row.text, &end, row.base), row.value);
        EXPECT_EQ(end - row.text, row.consumed);
    }
}

TEST(NumberParsing, UnsignedValues)
{
    struct Row {
        const WCHAR *text;
        ULONG value;
    };
    // "-1" is 1 negated modulo 2^32, which gives the same value that 4294967296 reaches by
    // saturation.
    const Row rows[] = {
        {u"4294967295", 0xFFFFFFFFu},
        {u"4294967296", 0xFFFFFFFFu},
        {u"-1", 0xFFFFFFFFu},
        {u"0xFFFFFFFF", 0xFFFFFFFFu},
        {u"123", 123u},
    };
    for (const Row &row : rows) EXPECT_EQ(wcstoul(row.text, nullptr, 0), row.value) << "row " << (&row - rows);
}

TEST(NumberParsing, Atoi)
{
    EXPECT_EQ(_wtoi(u"-1"), -1);
    EXPECT_EQ(_wtoi(u"275|"), 275);
    EXPECT_EQ(_wtoi(u"0x10"), 0); // always decimal
    // 8000000000 needs 33 bits, so the result is the upper limit and not the low 32 bits.
    EXPECT_EQ(_wtol(u" 8000000000"), INT32_MAX);
}

TEST(NumberParsing, BadBaseFailsLoudly)
{
    QuietUnsupported quiet;
    const WCHAR *text = u"12";
    WCHAR *end = nullptr;
    SetLastError(0);
    EXPECT_EQ(wcstol(text, &end, 1), 0);
    EXPECT_EQ(end, text);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Bases run from 2 to 36, with 0 for detection, so 1 and 37 are the nearest bad ones.
    EXPECT_EQ(wcstoul(text, &end, 37), 0u);
    EXPECT_EQ(_wtoi(nullptr), 0);
}

} // namespace
