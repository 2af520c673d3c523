// DrawTextW and ExtTextOutW: measured sizes, where the ink lands, clipping,
// prefixes and backgrounds.
#include "gdi_test_support.h"

using namespace gdi_test;

namespace {

// Draws text into a small white 24-bit bitmap and judges it by the pixels that changed. SetUp
// selects the bitmap and a bold font into dc_ and reads the font's metrics into tm_; Ink then
// finds the box around all pixels that differ from the paper, and Extent gives the width to
// compare it with. Expected positions are computed from those measurements, so no glyph size is
// written down. A test that draws more than once calls Clear between the drawings it measures with
// Ink, because ink accumulates.
constexpr COLORREF kPaper = RGB(255, 255, 255);

// The DC is created anew for each test, so a test may leave its text mode, colours and clip region
// changed.
class DrawTextTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        MakeDib(dib_, Kind::Bgr888, kWidth, kHeight);
        dc_ = CreateCompatibleDC(nullptr);
        oldBitmap_ = SelectObject(dc_, dib_.bitmap);
        LOGFONTW lf{};
        // A negative height sets the character height, not the cell height. The cell can be taller
        // than 13 pixels, which is why the tests use tm_.tmHeight.
        lf.lfHeight = -13;
        lf.lfWeight = 800;
        // Without antialiasing a pixel is either background or the full text colour. The exact
        // colour comparison in the 16-bit test depends on that.
        lf.lfQuality = NONANTIALIASED_QUALITY;
        const char16_t face[] = u"Nina";
        // The loop leaves out the terminator; lf{} has already zeroed the rest of the name.
        for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
        font_ = CreateFontIndirectW(&lf);
        oldFont_ = SelectObject(dc_, font_);
        // Needs the font selected first, since the metrics are those of the DC's current font.
        GetTextMetricsW(dc_, &tm_);
        Clear();
    }
    void TearDown() override
    {
        // The original objects go back in before the font and bitmap are deleted, so neither is
        // still selected at that point. The base class is torn down last, mirroring SetUp.
        SelectObject(dc_, oldFont_);
        SelectObject(dc_, oldBitmap_);
        DeleteObject(font_);
        DeleteDC(dc_);
        DeleteObject(dib_.bitmap);
        dib_.bitmap = nullptr;
        GdiTest::TearDown();
    }

    void Clear()
    {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }

    // Bounding box of everything that is not paper; empty when nothing is drawn.
    RECT Ink(COLORREF background = kPaper) const
    {
        // The box starts inside out so that the first inked pixel sets all four sides: a lone
        // pixel at (7, 9) gives {7, 9, 8, 10}. With no ink it stays {120, 60, 0, 0}, which
        // IsRectEmpty accepts as empty and the DT_CALCRECT test compares directly.
        RECT box{kWidth, kHeight, 0, 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (dib_.At24(x, y) == background) continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        return box;
    }

    // Measures the characters as given, with no prefix or line break handling, so callers pass the
    // text as it should appear, "File" and not "&File".
    LONG Extent(const char16_t *text)
    {
        SIZE size{};
        GetTextExtentPoint32W(dc_, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
        return size.cx;
    }

    static constexpr int kWidth = 120;
    static constexpr int kHeight = 60;
    Dib dib_;
    HDC dc_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    TEXTMETRICW tm_{};
};

TEST_F(DrawTextTest, CalcRectMeasuresLinesAndWidth)
{
    struct Case {
        const char *what;
        const char16_t *text;
        UINT format;
        LONG width;   // the rectangle's width going in
        // The lines expected after breaks, wrapping and prefixes are processed. Their number gives
        // the height and the widest one the width.
        std::vector<const char16_t *> lines;
    } cases[] = {
        {"one line", u"Camera", DT_SINGLELINE, 0, {u"Camera"}},
        {"single line ignores breaks", u"ab\ncd", DT_SINGLELINE | DT_NOPREFIX, 0, {u"abcd"}},
        {"breaks make lines", u"ab\ncdef", 0, 0, {u"ab", u"cdef"}},
        {"CR LF is one break", u"ab\r\ncd", 0, 0, {u"ab", u"cd"}},
        {"empty text is one empty line", u"", 0, 0, {u""}},
        {"word break wraps at the width", u"one two three", DT_WORDBREAK, -1, {u"one two", u"three"}},
        {"spaces at a break are dropped", u"one    two", DT_WORDBREAK, -2, {u"one", u"two"}},
        {"a long word stays whole", u"abcdefghij", DT_WORDBREAK, 5, {u"abcdefghij"}},
        {"word break in an empty rectangle", u"a b", DT_WORDBREAK, 0, {u"a", u"b"}},
        {"prefix is not measured", u"&File", DT_SINGLELINE, 0, {u"File"}},
        {"double ampersand is one", u"A&&B", DT_SINGLELINE, 0, {u"A&B"}},
        {"no prefix keeps the ampersand", u"&File", DT_SINGLELINE | DT_NOPREFIX, 0, {u"&File"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LONG width = c.width;
        if (width == -1) width = Extent(u"one two") + 2;   // fits two words, not three
        // One spare pixel is too little for the spaces, so "two" moves down and the measured width
        // must be that of a word alone.
        if (width == -2) width = Extent(u"one") + 1;
        // The corner is off the origin to show that left and top are kept. The bottom equals the
        // top, so the height has to come from the call. In the long word case the right edge must
        // grow past the 5 pixels passed in.
        RECT r{3, 4, 3 + width, 4};
        LONG expectedWidth = 0;
        for (const char16_t *line : c.lines) expectedWidth = std::max(expectedWidth, Extent(line));
        LONG expectedHeight = tm_.tmHeight * static_cast<LONG>(c.lines.size());
        EXPECT_EQ(DrawTextW(dc_, c.text, -1, &r, c.format | DT_CALCRECT), expectedHeight);
        EXPECT_EQ(r.left, 3);
        EXPECT_EQ(r.top, 4);
        EXPECT_EQ(r.right - r.left, expectedWidth);
        EXPECT_EQ(r.bottom - r.top, expectedHeight);
        EXPECT_EQ(Ink(), (RECT{kWidth, kHeight, 0, 0})) << "DT_CALCRECT draws nothing";
    }
}

// "H" stands on the baseline: its ink ends on the row above it.
TEST_F(DrawTextTest, InkLandsWhereTheFormatPutsIt)
{
    const RECT area{10, 5, 110, 45};
    const LONG cellWidth = Extent(u"H");
    struct Case {
        const char *what;
        UINT format;
        LONG cellLeft;
        LONG cellTop;
    } cases[] = {
        {"left top", DT_SINGLELINE, area.left, area.top},
        {"right", DT_SINGLELINE | DT_RIGHT, area.right - cellWidth, area.top},
        {"centre", DT_SINGLELINE | DT_CENTER, area.left + (100 - cellWidth) / 2, area.top},
        {"centre, vertically too", DT_SINGLELINE | DT_CENTER | DT_VCENTER, area.left + (100 - cellWidth) / 2,
         area.top + (40 - tm_.tmHeight) / 2},
        {"vertical centre needs a single line", DT_VCENTER, area.left, area.top},
        {"format 0", 0, area.left, area.top},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        // A fresh copy, because DrawTextW takes a pointer it may write through and the next case
        // needs the original area.
        RECT r = area;
        SetBkMode(dc_, TRANSPARENT);
        EXPECT_EQ(DrawTextW(dc_, u"H", -1, &r, c.format), tm_.tmHeight);
        RECT ink = Ink();
        // The ink's bottom is exclusive, so it equals the baseline, which lies tmAscent rows below
        // the cell top.
        EXPECT_EQ(ink.bottom, c.cellTop + tm_.tmAscent);
        EXPECT_GT(ink.top, c.cellTop);
        EXPECT_GE(ink.left, c.cellLeft);
        EXPECT_LE(ink.right, c.cellLeft + cellWidth);
        // Allows up to two blank columns on either side of the glyph, so the ink must nearly fill
        // its cell and not merely lie inside it.
        EXPECT_LE(ink.left - c.cellLeft, 2);
        EXPECT_LE(c.cellLeft + cellWidth - ink.right, 2);
    }
}

TEST_F(DrawTextTest, WrappedLinesStackByTheCellHeight)
{
    // Wide enough for the pair but not for the space and third letter, which forces a second line.
    RECT r{0, 0, Extent(u"HH") + 1, kHeight};
    SetBkMode(dc_, TRANSPARENT);
    EXPECT_EQ(DrawTextW(dc_, u"HH H", -1, &r, DT_WORDBREAK | DT_CENTER), 2 * tm_.tmHeight);
    RECT ink = Ink();
    EXPECT_EQ(ink.bottom, tm_.tmHeight + tm_.tmAscent);
    // The lone H of the second line is centred under the pair.
    RECT secondLine{0, tm_.tmHeight, r.right, 2 * tm_.tmHeight};
    // Scans the second line by itself, because Ink would return a box that includes the wider pair
    // above. If H were 9 wide and the pair 18, r.right would be 19 and the lone letter's cell
    // would start at (19 - 9) / 2 = 5.
    LONG left = kWidth, right = 0;
    for (int y = secondLine.top; y < secondLine.bottom; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (dib_.At24(x, y) != kPaper) {
                left = std::min<LONG>(left, x);
                right = std::max<LONG>(right, x + 1);
            }
    LONG cell = (r.right - Extent(u"H")) / 2;
    EXPECT_GE(left, cell);
    EXPECT_LE(right, cell + Extent(u"H"));
}

TEST_F(DrawTextTest, ClipsToTheRectangleAndTheDcClip)
{
    RECT r{20, 10, 40, 20};
    SetBkMode(dc_, TRANSPARENT);
    // Ten wide letters centred in 20 pixels overflow on both sides, so the left and right edges
    // are both put to the test.
    DrawTextW(dc_, u"WWWWWWWWWW", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT ink = Ink();
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 40);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 20);
    // Needed because the box of a blank picture, {120, 60, 0, 0}, would pass the four comparisons
    // above.
    EXPECT_FALSE(IsRectEmpty(&ink));

    Clear();
    // Comes after Clear, whose fill would otherwise be clipped too and leave the old ink in
    // columns 0 to 59.
    ExcludeClipRect(dc_, 0, 0, 60, kHeight);
    RECT wide{0, 0, kWidth, kHeight};
    DrawTextW(dc_, u"WWWWWWWWWWWWWWWW", -1, &wide, DT_SINGLELINE);
    EXPECT_GE(Ink().left, 60);
}

TEST_F(DrawTextTest, OpaqueModeFillsTheTextCell)
{
    SetBkColor(dc_, RGB(255, 0, 0));
    RECT r{10, 10, 110, 50};
    DrawTextW(dc_, u"ab", -1, &r, DT_SINGLELINE);
    // The DC is still in its default opaque mode. The fill covers the text's own extent and cell
    // height, not the whole rectangle out to 110, and the letters lie within it.
    EXPECT_EQ(Ink(), (RECT{10, 10, 10 + Extent(u"ab"), 10 + tm_.tmHeight}));
    EXPECT_EQ(dib_.At24(10, 10), RGB(255, 0, 0));

    Clear();
    SetBkMode(dc_, TRANSPARENT);
    DrawTextW(dc_, u"ab", -1, &r, DT_SINGLELINE);
    // The red background colour is still set, so a red pixel would mean that transparent mode had
    // painted it.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_NE(dib_.At24(x, y), RGB(255, 0, 0));
}

TEST_F(DrawTextTest, PrefixUnderlinesTheNextCharacter)
{
    SetBkMode(dc_, TRANSPARENT);
    RECT r{0, 0, kWidth, kHeight};
    DrawTextW(dc_, u"&H", -1, &r, DT_SINGLELINE);
    // Row tmAscent is the first below the baseline and the underline is one further down. H has no
    // ink there, so the count sees the underline alone, and it must span the full advance width.
    int underline = tm_.tmAscent + 1;
    int inked = 0;
    for (int x = 0; x < Extent(u"H"); ++x) inked += dib_.At24(x, underline) != kPaper;
    EXPECT_EQ(inked, Extent(u"H"));
    Clear();
    DrawTextW(dc_, u"&H", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(Ink().right, Extent(u"H"));   // the ampersand is drawn
}

TEST_F(DrawTextTest, ExtTextOutFillsAndClips)
{
    // An opaque fill with no text (a bar).
    SetBkColor(dc_, RGB(0, 204, 255));
    // The bar covers columns 5 to 29 and rows 6 to 8, so (29, 8), checked below, is its last
    // pixel.
    RECT bar{5, 6, 30, 9};
    EXPECT_TRUE(ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &bar, nullptr, 0, nullptr));
    EXPECT_EQ(Ink(), bar);
    EXPECT_EQ(dib_.At24(29, 8), RGB(0, 204, 255));

    // Text at its cell's top left, clipped to the rectangle.
    Clear();
    SetBkMode(dc_, TRANSPARENT);
    // The bottom lies three rows above the baseline, so the clip cuts through the letter's stems
    // and the ink must end exactly there. The same call without ETO_CLIPPED reaches the baseline.
    RECT clip{0, 0, kWidth, 20 + tm_.tmAscent - 3};
    EXPECT_TRUE(ExtTextOutW(dc_, 7, 20, ETO_CLIPPED, &clip, u"H", 1, nullptr));
    EXPECT_EQ(Ink().bottom, clip.bottom);
    Clear();
    EXPECT_TRUE(ExtTextOutW(dc_, 7, 20, 0, nullptr, u"H", 1, nullptr));
    EXPECT_EQ(Ink().bottom, 20 + tm_.tmAscent);
    EXPECT_GE(Ink().left, 7);
}

TEST_F(DrawTextTest, TextIntoASixteenBitBitmapTakesTheTruncatedColour)
{
    Dib dib;
    MakeDib(dib, Kind::Rgb565, 30, 20);
    MemoryDc dc(dib.bitmap);
    HGDIOBJ old = SelectObject(dc, font_);
    SetTextColor(dc, RGB(0x22, 0x22, 0x22));
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, 30, 20};
    DrawTextW(dc, u"H", -1, &r, DT_SINGLELINE);
    // Takes the font out of this DC again, since TearDown deletes it.
    SelectObject(dc, old);
    int text = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            std::uint16_t v = dib.At16(x, y);
            // A new section is all zero, so no clearing was needed and zero means untouched.
            if (v == 0) continue;
            // 0x22 is 34, which gives 4 in five bits and 8 in six: 4 << 11 | 8 << 5 | 4 = 0x2104.
            EXPECT_EQ(v, (0x22 >> 3) << 11 | (0x22 >> 2) << 5 | (0x22 >> 3));
            ++text;
        }
    // Without this, a blank bitmap would pass, as the loop would have compared nothing.
    EXPECT_GT(text, 0);
}

TEST_F(DrawTextTest, FailsLoudlyOnFormatsItDoesNotHonour)
{
    handset::test::SetUnsupportedAborts(false);
    RECT r{0, 0, 10, 10};
    // A successful call returns the text height, so 0 marks the refusal.
    EXPECT_EQ(DrawTextW(dc_, u"a", -1, &r, DT_BOTTOM | DT_SINGLELINE), 0);
    EXPECT_EQ(DrawTextW(dc_, u"a", -1, &r, DT_NOCLIP), 0);
    // Passing a spacing array is what gets refused; the accepted calls above pass null for it.
    int spacing[1] = {3};
    EXPECT_FALSE(ExtTextOutW(dc_, 0, 0, 0, nullptr, u"a", 1, spacing));
}

} // namespace
