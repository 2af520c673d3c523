// iswctype's classes.
#include <gtest/gtest.h>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/text.h"
#include "quiet_unsupported.h"

namespace {

TEST(CharacterClass, SpaceBlankDigitHex)
{
    struct Row {
        WCHAR c;
        bool space;
        bool blank;
        bool digit;
        bool hex;
    };
    // Several rows sit at or just past the edge of a range: 0x200B follows the last of the spaces
    // from 0x2000 to 0x200A, and 'g' follows the last hexadecimal letter.
    const Row rows[] = {
        {u' ', true, true, false, false},
        {u'\t', true, true, false, false},
        {u'\n', true, false, false, false},
        {u'\r', true, false, false, false},
        {0x000B, true, false, false, false},
        {0x00A0, true, false, false, false}, // no-break space
        {0x2003, true, false, false, false}, // em space
        {0x3000, true, false, false, false}, // ideographic space
        {0x200B, false, false, false, false}, // zero-width space is not white space
        {0xFEFF, false, false, false, false},
        {u'0', false, false, true, true},
        {u'9', false, false, true, true},
        {u'a', false, false, false, true},
        {u'F', false, false, false, true},
        {u'g', false, false, false, false},
        {0x0660, false, false, false, false}, // Arabic-Indic zero: digits are ASCII here
        {0, false, false, false, false},
    };
    for (const Row &row : rows) {
        // Adds the code point to a failure message, since all rows share the same checks.
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<unsigned>(row.c));
        // Compared with 0 because the functions return class bits, not 1.
        EXPECT_EQ(iswctype(row.c, _SPACE) != 0, row.space);
        EXPECT_EQ(iswspace(row.c) != 0, row.space);
        EXPECT_EQ(iswctype(row.c, _BLANK) != 0, row.blank);
        EXPECT_EQ(iswctype(row.c, _DIGIT) != 0, row.digit);
        EXPECT_EQ(iswdigit(row.c) != 0, row.digit);
        EXPECT_EQ(iswctype(row.c, _HEX) != 0, row.hex);
        // A combined mask is nonzero when either class matches, so the digits pass here as well as
        // the spaces.
        EXPECT_EQ(iswctype(row.c, _SPACE | _DIGIT) != 0, row.space || row.digit);
    }
}

TEST(CharacterClass, OtherClassesFailLoudly)
{
    QuietUnsupported quiet;
    // Cleared first, so the error found afterwards must come from this call; the second case does
    // the same.
    SetLastError(0);
    EXPECT_EQ(iswctype(u'A', _UPPER), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    // A space does belong to _SPACE, so the 0 shows that one class outside the honoured ones
    // refuses the whole mask and no partial answer is given.
    EXPECT_EQ(iswctype(u' ', _SPACE | _ALPHA), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
