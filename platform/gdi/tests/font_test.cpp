// Fonts: face and weight mapping, the sign of lfHeight, rendering quality,
// the system font's description, refusals.
#include <cstdlib>
#include <set>

#include "gdi_test_support.h"

using namespace gdi_test;

namespace {

// A test that leaves a font undeleted fails in the base class's TearDown, which compares the
// number of live GDI objects.
class FontTest : public GdiTest {};

// Builds the description the tests start from. What the arguments don't set stays zero, so a test
// that changes one field knows that field alone made the difference.
LOGFONTW Describe(const char16_t *face, LONG height, LONG weight = FW_NORMAL, BYTE quality = ANTIALIASED_QUALITY,
                  BYTE charset = ANSI_CHARSET)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfQuality = quality;
    lf.lfCharSet = charset;
    // Copies at most LF_FACESIZE - 1 characters. The last element keeps its zero from the
    // initialisation, so a long name is cut but still terminated.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return lf;
}

// Width of a text and the metrics of a font, through a memory DC.
struct Measured {
    LONG width = 0;
    TEXTMETRICW metrics{};
};

// Creates the font, selects it into a fresh memory DC and measures there, so a caller compares
// fonts without handling handles. Widths serve the tests as a fingerprint of the font file that
// was chosen.
Measured Measure(const LOGFONTW &lf, const char16_t *text = u"Camera 1234")
{
    Measured m;
    // Declared before the DC, so it is destroyed after it; by then line's end has also put the old
    // font back, and the font is deleted while no DC holds it.
    Owned<HFONT> font(CreateFontIndirectW(&lf));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_NE(font.get(), nullptr);
    MemoryDc dc;
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size));
    EXPECT_TRUE(GetTextMetricsW(dc, &m.metrics));
    // The height of a text's extent is the line height of the font, whatever letters the text
    // holds.
    EXPECT_EQ(size.cy, m.metrics.tmHeight);
    m.width = size.cx;
    SelectObject(dc, old);
    return m;
}

TEST_F(FontTest, FacesMapToTheirFiles)
{
    // "Nina" is the condensed face; every other name is the regular one; bold files from 600 up.
    LONG nina = Measure(Describe(u"Nina", -13)).width;
    LONG system = Measure(Describe(u"System", -13)).width;
    // The comparisons below tell the two faces apart by width alone, so they would prove nothing
    // if both had the same width.
    EXPECT_LT(nina, system);
    // Face names are matched without regard to case.
    EXPECT_EQ(Measure(Describe(u"nINA", -13)).width, nina);
    EXPECT_EQ(Measure(Describe(u"Tahoma", -13)).width, system);
    EXPECT_EQ(Measure(Describe(u"", -13)).width, system);

    // 599 and 600 stand on either side of the switch to the bold file. The bold one shows itself
    // by being wider than the normal Nina width measured above.
    struct Case {
        const char *what;
        LONG weight;
        bool bold;
    } cases[] = {{"normal", 400, false}, {"just under", 599, false}, {"semibold", 600, true}, {"heavy", 800, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LONG width = Measure(Describe(u"Nina", -13, c.weight)).width;
        if (c.bold) {
            EXPECT_GT(width, nina);
        } else {
            EXPECT_EQ(width, nina);
        }
    }
    // The character set must not influence which face is picked.
    for (BYTE charset : {ANSI_CHARSET, DEFAULT_CHARSET, GB2312_CHARSET}) {
        EXPECT_EQ(Measure(Describe(u"Nina", -13, FW_NORMAL, ANTIALIASED_QUALITY, charset)).width, nina) << int(charset);
    }
}

TEST_F(FontTest, NegativeHeightIsTheCharacterAndPositiveTheCell)
{
    // With h = 20 the positive height gives a cell of exactly 20 rows, ascent and descent
    // together. With -20 the internal leading comes on top of the 20, so the cell is taller; the
    // last check therefore also needs a leading above zero.
    for (LONG h : {12, 20, 24, 50}) {
        SCOPED_TRACE(h);
        TEXTMETRICW cell = Measure(Describe(u"System", h)).metrics;
        TEXTMETRICW character = Measure(Describe(u"System", -h)).metrics;
        EXPECT_EQ(cell.tmHeight, h);
        EXPECT_EQ(cell.tmAscent + cell.tmDescent, h);
        EXPECT_EQ(character.tmHeight - character.tmInternalLeading, h);
        EXPECT_GT(character.tmHeight, cell.tmHeight);
    }
}

// Counts the colours of "Hg" drawn black on white.
std::size_t ColoursOfText(BYTE quality)
{
    Dib dib;
    // Both 40 x 24 here and in the rectangle and loops below; change them together.
    MakeDib(dib, Kind::Bgr888, 40, 24);
    // Declared after the DIB, so its destructor takes the bitmap out of the DC before the DIB
    // deletes it.
    MemoryDc dc(dib.bitmap);
    RECT all{0, 0, 40, 24};
    // A plain white ground means that any colour besides white and the text colour comes from
    // blending at glyph edges.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    LOGFONTW lf = Describe(u"System", -18, FW_NORMAL, quality);
    Owned<HFONT> font(CreateFontIndirectW(&lf));
    HGDIOBJ old = SelectObject(dc, font);
    // Keeps the background box from being painted, so just the glyph pixels change.
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, u"Hg", -1, &all, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    // A set keeps one entry for each different colour, so its size is the count.
    std::set<COLORREF> colours;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) colours.insert(dib.At24(x, y));
    return colours.size();
}

TEST_F(FontTest, MonochromeQualitiesGiveTwoColoursAndAntialiasedMore)
{
    // Exactly two also proves that something was drawn, since a blank picture would give one.
    EXPECT_EQ(ColoursOfText(DEFAULT_QUALITY), 2u);
    EXPECT_EQ(ColoursOfText(NONANTIALIASED_QUALITY), 2u);
    EXPECT_GT(ColoursOfText(ANTIALIASED_QUALITY), 2u);
    EXPECT_GT(ColoursOfText(CLEARTYPE_QUALITY), 2u);
}

// The date stamp and the view control derive their fonts from the DC's own.
TEST_F(FontTest, SystemFontDescriptionCanBeDerivedFrom)
{
    MemoryDc dc;
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    LOGFONTW lf{};
    // ASSERT, because the rest of the test works on the description filled in here.
    ASSERT_EQ(GetObjectW(current, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"System");
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfQuality, DEFAULT_QUALITY);
    // Switches from a character height to a cell height and leaves the other fields as the system
    // font had them.
    lf.lfHeight = 24;
    EXPECT_EQ(Measure(lf).metrics.tmHeight, 24);

    // The font must hand back the description it was made from, with the sign of the height
    // intact.
    Owned<HFONT> made(CreateFontIndirectW(&lf));
    LOGFONTW back{};
    GetObjectW(made, sizeof back, &back);
    EXPECT_EQ(back.lfHeight, 24);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"System");
}

TEST_F(FontTest, ZeroHeightTakesTheSystemSize)
{
    EXPECT_EQ(Measure(Describe(u"System", 0)).metrics.tmHeight, Measure(Describe(u"System", -12)).metrics.tmHeight);
}

TEST_F(FontTest, MissingFontFilesMakeNoFont)
{
    ASSERT_EQ(setenv("HANDSET_FONT_DIR", "/nonexistent-font-folder", 1), 0);
    LOGFONTW lf = Describe(u"Nina", -13);
    // Clears the error first, so the code read below must come from this call.
    SetLastError(0);
    EXPECT_EQ(CreateFontIndirectW(&lf), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The environment belongs to the whole process, so later tests would find no fonts if this
    // stayed set. The second creation shows that the folder is looked up again and the earlier
    // failure isn't remembered.
    unsetenv("HANDSET_FONT_DIR");
    Owned<HFONT> font(CreateFontIndirectW(&lf));
    EXPECT_NE(font.get(), nullptr);
}

TEST_F(FontTest, TestHookFailsTheNextFont)
{
    // With a count of 1 the first creation fails and the second, with the same description,
    // succeeds.
    handset::test::FailNextGdiCalls(handset::test::GdiCall::CreateFontIndirectW, 1);
    LOGFONTW lf = Describe(u"Nina", -13);
    EXPECT_EQ(CreateFontIndirectW(&lf), nullptr);
    Owned<HFONT> font(CreateFontIndirectW(&lf));
    EXPECT_NE(font.get(), nullptr);
}

TEST_F(FontTest, FailsLoudlyOutsideItsSubset)
{
    // Lets an unsupported request come back as an error the test can check. TearDown restores the
    // previous setting.
    handset::test::SetUnsupportedAborts(false);
    struct Case {
        const char *what;
        void (*change)(LOGFONTW &);
    } cases[] = {
        {"italic", [](LOGFONTW &lf) { lf.lfItalic = 1; }},
        {"underline", [](LOGFONTW &lf) { lf.lfUnderline = 1; }},
        {"width", [](LOGFONTW &lf) { lf.lfWidth = 5; }},
        {"rotation", [](LOGFONTW &lf) { lf.lfEscapement = 900; }},
        {"draft quality", [](LOGFONTW &lf) { lf.lfQuality = 1; }},
        {"symbol character set", [](LOGFONTW &lf) { lf.lfCharSet = 2; }},
        {"huge", [](LOGFONTW &lf) { lf.lfHeight = -100000; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh description for each case, so that changes don't add up and a refusal belongs to
        // one field.
        LOGFONTW lf = Describe(u"Nina", -13);
        c.change(lf);
        EXPECT_EQ(CreateFontIndirectW(&lf), nullptr);
        EXPECT_NE(GetLastError(), 0u);
    }
}

} // namespace
