// The formatter: wsprintfW's rules, its bounds, and swprintf's %f.
#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/text.h"
#include "quiet_unsupported.h"

namespace {

// Compares formatted text with expected strings through two thin variadic wrappers: W formats with
// wvsprintfW, S with vswprintf, and both return the result as a string. W also checks that the
// returned length equals the distance to the NUL. The tests of bounds call the formatter directly
// on buffers filled with '#', so that a write past the bound shows. Measure passes its arguments
// on to FormatV, which counts the whole output even where the buffer holds less.
std::u16string W(const WCHAR *format, ...)
{
    // More than the 1023 characters and NUL at which HandsetBoundCutsAt1023Characters sees
    // wsprintfW stop.
    WCHAR buffer[1100];
    va_list args;
    va_start(args, format);
    const int length = wvsprintfW(buffer, format, args);
    va_end(args);
    EXPECT_EQ(static_cast<size_t>(length), wcslen(buffer));
    return std::u16string(buffer, static_cast<size_t>(length));
}

// Unlike wvsprintfW in W, vswprintf is told the buffer size and gives a negative length when the
// text does not fit, which fails the test here.
std::u16string S(const WCHAR *format, ...)
{
    WCHAR buffer[256];
    va_list args;
    va_start(args, format);
    const int length = vswprintf(buffer, 256, format, args);
    va_end(args);
    EXPECT_GE(length, 0);
    return std::u16string(buffer);
}

TEST(Format, Integers)
{
    const DWORD big = 0xFFFFFFFFu;
    EXPECT_EQ(W(u"%d", 0), u"0");
    // The magnitude of INT_MIN, 2147483648, does not fit an int, so the formatter cannot simply
    // negate the value as one.
    EXPECT_EQ(W(u"%d|%i", INT_MIN, INT_MAX), u"-2147483648|2147483647");
    EXPECT_EQ(W(u"%u", big), u"4294967295");
    // DWORD is 32 bits even where the host's long is 64, so %lu must fetch a 32-bit argument; a
    // wider fetch could take in bits that belong to no argument.
    EXPECT_EQ(W(u"%lu:%lu:%lu:%lu", DWORD{0}, DWORD{0}, DWORD{0}, big), u"0:0:0:4294967295");
    EXPECT_EQ(W(u"%ld", LONG{-1}), u"-1");
    EXPECT_EQ(W(u"%x %X", 0xABCDu, 0xABCDu), u"abcd ABCD");
    // The prefix follows the case of the conversion, and zero gets none.
    EXPECT_EQ(W(u"%#x %#X %#x", 255u, 255u, 0u), u"0xff 0XFF 0");
    EXPECT_EQ(W(u"%04x", 0xABu), u"00ab");
    EXPECT_EQ(W(u"%08X", big), u"FFFFFFFF");
}

// Precision is a minimum number of digits that leaves out the sign, and the width then pads the
// whole: %8.5d of 42 makes 00042 and puts three spaces before it. Zeros from the '0' flag do count
// sign and prefix, so %05d of -42 gives -0042 and %#06x of 255 gives 0x00ff.
TEST(Format, WidthPrecisionAndFlags)
{
    struct Row {
        const WCHAR *format;
        int value;
        const char16_t *result;
    };
    const Row rows[] = {
        {u"%.5d", 42, u"00042"},
        {u"%.5d", -42, u"-00042"},
        {u"%8.5d", 42, u"   00042"},
        {u"%-8.5d|", 42, u"00042   |"},
        {u"%5d", 42, u"   42"},
        {u"%-5d|", 42, u"42   |"},
        {u"%05d", -42, u"-0042"},
        {u"%-05d|", 42, u"42   |"},  // '-' wins over '0'
        {u"%05.3d", 7, u"  007"},    // a precision turns '0' off
        {u"%02d", 7, u"07"},
        {u"%02d", 123, u"123"},      // a width never cuts
        {u"%.0d", 0, u""},           // no digits for 0 at precision 0
        {u"%.2u", 5, u"05"},
        {u"%02lu", 7, u"07"},
        {u"%03d", 5, u"005"},
        {u"%#5x", 255, u" 0xff"},
        {u"%#06x", 255, u"0x00ff"},
    };
    for (const Row &row : rows) EXPECT_EQ(W(row.format, row.value), row.result) << "row " << (&row - rows);
}

TEST(Format, StringsAndCharacters)
{
    EXPECT_EQ(W(u"%s", u"abc"), u"abc");
    EXPECT_EQ(W(u"%ls|%s", u"wide", u"\u00E9t\u00E9"), u"wide|\u00E9t\u00E9");
    // Narrow text is read as UTF-8, so the two bytes C3 A9 become the single unit U+00E9.
    EXPECT_EQ(W(u"%hs", "narrow \xC3\xA9"), u"narrow \u00E9");
    EXPECT_EQ(W(u"%5s|%-5s|", u"ab", u"cd"), u"   ab|cd   |");
    EXPECT_EQ(W(u"%.2s", u"abcdef"), u"ab");
    EXPECT_EQ(W(u"%.3hs", "abcdef"), u"abc");
    // The casts give the variadic call pointers of the types that %s and %hs read.
    EXPECT_EQ(W(u"%s|%hs", static_cast<const WCHAR *>(nullptr), static_cast<const char *>(nullptr)), u"(null)|(null)");
    // Through the ellipsis the char16_t, the int and the char all arrive as int.
    EXPECT_EQ(W(u"%c%c%hc", u'O', 0x00E9, 'k'), u"O\u00E9k");
    EXPECT_EQ(W(u"%3c|", u'x'), u"  x|");
    EXPECT_EQ(W(u"100%% of %s", u"it"), u"100% of it");
    EXPECT_EQ(W(u"%s\\%s\\%s\\%d.%02d", u"Software", u"Yx Forge", u"App", 2, 55), u"Software\\Yx Forge\\App\\2.55");
}

TEST(Format, PrecisionReadsNoFurtherThanItAllows)
{
    // An array without a terminator is safe with a precision.
    const WCHAR wide[3] = {u'a', u'b', u'c'};
    const char narrow[3] = {'x', 'y', 'z'};
    // A scan for the full length before applying the precision would run past the third element in
    // search of a NUL.
    EXPECT_EQ(W(u"%.3s|%.3hs", wide, narrow), u"abc|xyz");
}

TEST(Format, UnknownConversionsAreCopiedAsTheyStand)
{
    // Turns the abort off for this scope; the destructor puts the earlier setting back for the
    // tests that follow.
    QuietUnsupported quiet;
    EXPECT_EQ(W(u"a%qb", 1), u"a%qb");
    EXPECT_EQ(W(u"%5.2q|%d", 7), u"%5.2q|7"); // consumes no argument
    EXPECT_EQ(W(u"%f", 1.5), u"%f");           // no floating point in wsprintfW
    EXPECT_EQ(W(u"%hd", 3), u"%hd");
    // A format may end in the middle of a conversion, after the percent sign or its flags; the
    // parser must stop at the NUL and copy what it has.
    EXPECT_EQ(W(u"end %"), u"end %");
    EXPECT_EQ(W(u"end %-0"), u"end %-0");
    EXPECT_EQ(W(u"%n"), u"%n");
}

#if defined(HANDSET_DEBUG)
TEST(FormatDeathTest, UnknownConversionAssertsInDebugBuilds)
{
    // EXPECT_DEATH runs the call in a child process and matches its stderr, so aborting must be on
    // whatever an earlier test chose.
    handset::test::SetUnsupportedAborts(true);
    WCHAR buffer[16];
    EXPECT_DEATH(wsprintfW(buffer, u"%q"), "unknown conversion");
}
#endif

TEST(Format, HandsetBoundCutsAt1023Characters)
{
    std::u16string longText(2000, u'x');
    WCHAR buffer[1100];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The result is the number of characters stored, not the 2000 asked for. Indexes 0 to 1022
    // hold text, 1023 the NUL, and 1024 must keep its '#'.
    EXPECT_EQ(wsprintfW(buffer, u"%s", longText.c_str()), 1023);
    EXPECT_EQ(buffer[1022], u'x');
    EXPECT_EQ(buffer[1023], 0);
    EXPECT_EQ(buffer[1024], u'#');
}

TEST(Format, ExplicitSizeBound)
{
    struct Row {
        int size;
        int result;
        const char16_t *text;
    };
    // The size counts the NUL: abc123 needs 7, so size 4 keeps abc and returns 3, while 8 changes
    // nothing over 7.
    const Row rows[] = {{1, 0, u""}, {4, 3, u"abc"}, {7, 6, u"abc123"}, {8, 6, u"abc123"}};
    for (const Row &row : rows) {
        // Longer than the largest size, 8, so that buffer[row.size] is a valid element to check.
        WCHAR buffer[10];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(wnsprintfW(buffer, row.size, u"%s%d", u"abc", 123), row.result) << "size " << row.size;
        EXPECT_EQ(std::u16string(buffer), row.text) << "size " << row.size;
        EXPECT_EQ(buffer[row.size], u'#') << "size " << row.size;
    }
    // With size 0 there is no room even for the NUL, so the single unit must stay as it was.
    WCHAR untouched = u'#';
    EXPECT_EQ(wnsprintfW(&untouched, 0, u"abc"), 0);
    EXPECT_EQ(untouched, u'#');
}

// Padding and zeros are cut at the bound like any other text.
TEST(Format, PaddingIsCutAtTheBound)
{
    struct Row {
        const char16_t *format;
        const char16_t *text;
    };
    // Each row formats 7 into five units, which leaves four characters. %8d wants seven spaces
    // before its digit, so only spaces fit; %-8d keeps the digit and three spaces. In the last row
    // 7 is a character code that lies beyond the cut.
    const Row rows[] = {
        {u"%8d", u"    "}, {u"%-8d|", u"7   "}, {u"%08d", u"0000"}, {u"%.8u", u"0000"}, {u"ab%6c", u"ab  "},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        WCHAR buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(wnsprintfW(buffer, 5, rows[i].format, 7), 4) << "row " << i;
        EXPECT_EQ(std::u16string(buffer), rows[i].text) << "row " << i;
        EXPECT_EQ(buffer[5], u'#') << "row " << i;
    }
    WCHAR text[8];
    std::fill(std::begin(text), std::end(text), u'#');
    EXPECT_EQ(wnsprintfW(text, 5, u"%8s", u"x"), 4);
    EXPECT_EQ(std::u16string(text), u"    ");
    EXPECT_EQ(text[5], u'#');

    WCHAR bounded[1100];
    std::fill(std::begin(bounded), std::end(bounded), u'#');
    EXPECT_EQ(wsprintfW(bounded, u"%2000d", 1), 1023);
    EXPECT_EQ(bounded[1023], 0);
    EXPECT_EQ(bounded[1024], u'#');
}

TEST(Format, BadArgumentsFailLoudly)
{
    QuietUnsupported quiet;
    // Old text in the buffer lets the test see that the failed call emptied it.
    WCHAR buffer[4] = u"old";
    SetLastError(0);
    EXPECT_EQ(wnsprintfW(buffer, 4, nullptr), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A negative size has to be refused before it is turned into a size_t, where it would become a
    // huge bound.
    EXPECT_EQ(wnsprintfW(buffer, -1, u"x"), 0);
    EXPECT_EQ(wnsprintfW(nullptr, 4, u"x"), 0);
}

TEST(Format, LibraryFormatterAddsFloatingPoint)
{
    EXPECT_EQ(S(u"%s: %1.1fx", u"Zoom", 1.2), u"Zoom: 1.2x");
    EXPECT_EQ(S(u"%s: %1.0fx", u"Zoom", 8.0), u"Zoom: 8x");
    EXPECT_EQ(S(u"%f", 1.5), u"1.500000");
    // 0.25 is exact in binary, so one decimal is a tie, and the expected 0.2 takes the even digit.
    // The -2.500 has six characters and gets two spaces to reach width 8.
    EXPECT_EQ(S(u"%+.2f|%8.3f|%-8.1f|", 3.14159, -2.5, 0.25), u"+3.14|  -2.500|0.2     |");
    // The space flag puts a blank where '+' would stand, so two blanks precede the second 5: one
    // from the format, one from the flag.
    EXPECT_EQ(S(u"%+d % d", 5, 5), u"+5  5");
    EXPECT_EQ(S(u"%lf", 2.0), u"2.000000");
    EXPECT_EQ(S(u"%d items, %s", 3, u"ok"), u"3 items, ok");
}

TEST(Format, LibraryFormatterReportsACut)
{
    WCHAR buffer[5];
    EXPECT_EQ(swprintf(buffer, 5, u"%d", 1234), 4);
    // Five digits and a NUL need six units. Here a cut gives -1, where wsprintfW gives the count
    // of characters stored.
    EXPECT_EQ(swprintf(buffer, 5, u"%d", 12345), -1);
    EXPECT_EQ(std::u16string(buffer), u"1234"); // cut and terminated
}

size_t Measure(WCHAR *buffer, size_t size, const WCHAR *format, ...)
{
    va_list args;
    va_start(args, format);
    const size_t length = handset::text::FormatV(buffer, size, format, args);
    va_end(args);
    return length;
}

TEST(Format, FormatVGivesTheWholeLength)
{
    WCHAR buffer[4];
    // abcdef-42 has nine characters, all counted although only three and the NUL fit.
    EXPECT_EQ(Measure(buffer, 4, u"%s-%d", u"abcdef", 42), 9u);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // A null buffer with size 0 only measures.
    EXPECT_EQ(Measure(nullptr, 0, u"%.1f", 2.25), 3u);
}

} // namespace
