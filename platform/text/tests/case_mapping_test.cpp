// Simple case mappings and folding of the Basic Multilingual Plane.
#include <gtest/gtest.h>

#include "handset/text.h"

namespace {

TEST(CaseMapping, LowerUpperAndFold)
{
    struct Row {
        WCHAR c;
        WCHAR lower;
        WCHAR upper;
        WCHAR folded;
    };
    const Row rows[] = {
        {u'A', u'a', u'A', u'a'},
        {u'z', u'z', u'Z', u'z'},
        {u'5', u'5', u'5', u'5'},
        {u'\\', u'\\', u'\\', u'\\'},
        {0x00C0, 0x00E0, 0x00C0, 0x00E0}, // À
        {0x00FF, 0x00FF, 0x0178, 0x00FF}, // ÿ upper-cases outside Latin-1
        {0x00DF, 0x00DF, 0x00DF, 0x00DF}, // ß has no one-character upper case
        {0x00B5, 0x00B5, 0x039C, 0x03BC}, // micro sign folds to mu
        {0x0130, 0x0069, 0x0130, 0x0130}, // İ: lower i, no simple folding
        {0x03A3, 0x03C3, 0x03A3, 0x03C3}, // Σ
        {0x03C2, 0x03C2, 0x03A3, 0x03C3}, // final ς
        {0x0416, 0x0436, 0x0416, 0x0436}, // Ж
        {0x0531, 0x0561, 0x0531, 0x0561}, // Armenian
        {0x10A0, 0x2D00, 0x10A0, 0x2D00}, // Georgian
        {0x212A, 0x006B, 0x212A, 0x006B}, // Kelvin sign
        {0x2160, 0x2170, 0x2160, 0x2170}, // Roman numeral one
        {0xFF21, 0xFF41, 0xFF21, 0xFF41}, // full-width A
        {0x4E2D, 0x4E2D, 0x4E2D, 0x4E2D}, // ideograph
        {0xD801, 0xD801, 0xD801, 0xD801}, // surrogates map to themselves
        {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<unsigned>(row.c));
        EXPECT_EQ(towlower(row.c), row.lower);
        EXPECT_EQ(towupper(row.c), row.upper);
        EXPECT_EQ(handset::text::FoldCase(row.c), row.folded);
    }
}

// Folding picks one member of each case class: folding twice changes nothing,
// and a letter, its lower and its upper case all fold alike.
TEST(CaseMapping, FoldingIsStableOverTheWholePlane)
{
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        const WCHAR ch = static_cast<WCHAR>(c);
        const WCHAR folded = handset::text::FoldCase(ch);
        ASSERT_EQ(handset::text::FoldCase(folded), folded) << std::hex << c;
        if (towlower(ch) != ch && towupper(towlower(ch)) == ch) {
            ASSERT_EQ(handset::text::FoldCase(towlower(ch)), folded) << std::hex << c;
        }
    }
}

} // namespace
