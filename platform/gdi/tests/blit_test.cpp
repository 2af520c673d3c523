// Blits: colour conversion between 8, 16 and 24 bits, palettes, stretching,
// transparent keys, and clipping on both sides.
#include "gdi_test_support.h"

using namespace gdi_test;

namespace {

class BlitTest : public GdiTest {};

// The 8-bit conversion cases name these entries by position: index 2 is the green, index 3 the
// near red.
const std::vector<COLORREF> kTable = {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(10, 200, 30), Rgb(250, 0, 0)};

// A pixel as a bitmap of this kind holds it: COLORREF at 24 bits, the raw
// word at 16, the index at 8.
void Put(const Dib &dib, int x, int y, std::uint32_t value)
{
    switch (dib.bpp) {
    case 8: dib.Set8(x, y, static_cast<BYTE>(value)); break;
    case 16: dib.Set16(x, y, static_cast<std::uint16_t>(value)); break;
    default: dib.Set24(x, y, value); break;
    }
}

// The counterpart of Put: it returns the value in the bitmap's own form, so expected values can be
// written as raw words or indexes.
std::uint32_t Get(const Dib &dib, int x, int y)
{
    switch (dib.bpp) {
    case 8: return dib.At8(x, y);
    case 16: return dib.At16(x, y);
    default: return dib.At24(x, y);
    }
}

// source is in the form Put takes for the from kind, and expected in the form Get returns for the
// to kind.
struct ConversionCase {
    const char *what;
    Kind from;
    std::uint32_t source;
    Kind to;
    std::uint32_t expected;
};

TEST_F(BlitTest, ConvertsBetweenDepths)
{
    // Worked through for the first case: 0x12 >> 3 is 2, 0x34 >> 2 is 13 and 0x56 >> 3 is 10,
    // which pack to 0x1000 | 0x01A0 | 0x000A = 0x11AA. Going back, 2 widens to 0x10, 13 to 0x34
    // and 10 to 0x52, so blue does not return to 0x56.
    const ConversionCase cases[] = {
        {"888 to 565 truncates", Kind::Bgr888, Rgb(0x12, 0x34, 0x56), Kind::Rgb565, 0x11AA},
        {"888 to 565, low bits dropped", Kind::Bgr888, Rgb(7, 3, 7), Kind::Rgb565, 0x0000},
        {"888 white to 565", Kind::Bgr888, Rgb(255, 255, 255), Kind::Rgb565, 0xFFFF},
        {"565 to 888 replicates bits", Kind::Rgb565, 0x11AA, Kind::Bgr888, Rgb(0x10, 0x34, 0x52)},
        {"565 red to 888", Kind::Rgb565, 0xF800, Kind::Bgr888, Rgb(255, 0, 0)},
        {"565 white to 888", Kind::Rgb565, 0xFFFF, Kind::Bgr888, Rgb(255, 255, 255)},
        {"565 to 565 unchanged", Kind::Rgb565, 0x1234, Kind::Rgb565, 0x1234},
        {"555 red to 565", Kind::Rgb555, 0x7C00, Kind::Rgb565, 0xF800},
        {"555 green to 888", Kind::Rgb555, 0x03E0, Kind::Bgr888, Rgb(0, 255, 0)},
        {"565 to 555", Kind::Rgb565, 0x07E0, Kind::Rgb555, 0x03E0},
        {"888 to 888 unchanged", Kind::Bgr888, Rgb(1, 2, 3), Kind::Bgr888, Rgb(1, 2, 3)},
        {"8-bit through its table to 888", Kind::Indexed8, 2, Kind::Bgr888, Rgb(10, 200, 30)},
        {"8-bit through its table to 565", Kind::Indexed8, 1, Kind::Rgb565, 0xFFFF},
        {"888 into 8-bit takes the nearest entry", Kind::Bgr888, Rgb(240, 10, 10), Kind::Indexed8, 3},
        {"8-bit to 8-bit, same table", Kind::Indexed8, 2, Kind::Indexed8, 2},
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(c.what);
        Dib src, dst;
        MakeDib(src, c.from, 2, 1, true, DIB_RGB_COLORS, kTable);
        MakeDib(dst, c.to, 2, 1, true, DIB_RGB_COLORS, kTable);
        // The value sits at x = 1 and is copied to x = 0, so a blit that ignored the source offset
        // would miss it.
        Put(src, 1, 0, c.source);
        // Declared after the bitmaps, the DCs are destroyed before them.
        MemoryDc srcDc(src.bitmap), dstDc(dst.bitmap);
        ASSERT_TRUE(BitBlt(dstDc, 0, 0, 1, 1, srcDc, 1, 0, SRCCOPY));
        EXPECT_EQ(Get(dst, 0, 0), c.expected);
    }
}

// An 8-bit DIB_PAL_COLORS section has no colours of its own: they come from
// the palette selected into the DC it is drawn from.
TEST_F(BlitTest, PaletteIndexSectionTakesTheSourceDcPalette)
{
    Dib strip, out;
    MakeDib(strip, Kind::Indexed8, 4, 1, true, DIB_PAL_COLORS);
    MakeDib(out, Kind::Bgr888, 4, 1);
    // Pixel x holds index x, so output column x shows palette entry x.
    for (int x = 0; x < 4; ++x) strip.Set8(x, 0, static_cast<BYTE>(x));

    // LOGPALETTE ends in an array of one entry; three more laid out behind it make room for four.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[3];
    } block{};
    block.head.palVersion = 0x300;
    block.head.palNumEntries = 4;
    PALETTEENTRY *entries = block.head.palPalEntry;
    // The fields run red, green, blue, flags, so entry 1 must come out as Rgb(200, 100, 50).
    entries[0] = {9, 8, 7, 0};
    entries[1] = {200, 100, 50, 0};
    entries[2] = {0, 0, 255, 0};
    entries[3] = {176, 176, 176, 0};
    Owned<HPALETTE> palette(CreatePalette(&block.head));
    ASSERT_NE(palette.get(), nullptr);

    MemoryDc src(strip.bitmap), dst(out.bitmap);
    HPALETTE original = SelectPalette(src, palette, FALSE);
    RealizePalette(src);
    ASSERT_TRUE(BitBlt(dst, 0, 0, 4, 1, src, 0, 0, SRCCOPY));
    EXPECT_EQ(out.At24(0, 0), Rgb(9, 8, 7));
    EXPECT_EQ(out.At24(1, 0), Rgb(200, 100, 50));
    EXPECT_EQ(out.At24(2, 0), Rgb(0, 0, 255));

    // A palette in the destination DC changes nothing; the source's default palette gives its own colours.
    SelectPalette(src, original, FALSE);
    SelectPalette(dst, palette, FALSE);
    ASSERT_TRUE(BitBlt(dst, 0, 0, 4, 1, src, 0, 0, SRCCOPY));
    // Index 1 is now looked up in the default palette, where it is dark red. Had the destination's
    // palette been used, this would still be (200, 100, 50).
    EXPECT_EQ(out.At24(1, 0), Rgb(128, 0, 0));
    SelectPalette(dst, original, FALSE);

    PALETTEENTRY back[8]{};
    // The return value is the number of entries copied, cut off at the palette's end: 8 asked for
    // from entry 0 give 4, from entry 3 give 1, and from entry 4 give none. A null buffer asks for
    // the total instead.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 8, back), 4u);
    EXPECT_EQ(back[1].peRed, 200);
    EXPECT_EQ(GetPaletteEntries(palette, 3, 8, back), 1u);
    EXPECT_EQ(GetPaletteEntries(palette, 4, 8, back), 0u);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 4u);
    WORD count = 0;
    // For a palette, GetObjectW delivers just a WORD holding the entry count.
    EXPECT_EQ(GetObjectW(palette, sizeof count, &count), static_cast<int>(sizeof count));
    EXPECT_EQ(count, 4);
}

TEST_F(BlitTest, StretchSamplesTheNearestPixel)
{
    // The expected columns follow x * sourceWidth / width, rounded down. For 3 to 5 that is 0,
    // 0.6, 1.2, 1.8 and 2.4, giving 0, 0, 1, 1, 2.
    struct Case {
        const char *what;
        int sourceWidth;
        int width;
        std::vector<int> columns;   // source column each destination column shows
    } cases[] = {
        {"doubling", 4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"halving", 4, 2, {0, 2}},
        {"4 to 3", 4, 3, {0, 1, 2}},
        {"3 to 5", 3, 5, {0, 0, 1, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dib src, dst;
        MakeDib(src, Kind::Bgr888, c.sourceWidth, 2);
        MakeDib(dst, Kind::Bgr888, c.width, 4);
        for (int x = 0; x < c.sourceWidth; ++x) {
            // Red encodes the source column and green the row, so each output pixel tells which
            // source pixel it came from. The + 1 keeps column 0 distinct from black.
            src.Set24(x, 0, Rgb(x * 10 + 1, 0, 0));
            src.Set24(x, 1, Rgb(x * 10 + 1, 99, 0));
        }
        MemoryDc srcDc(src.bitmap), dstDc(dst.bitmap);
        ASSERT_TRUE(StretchBlt(dstDc, 0, 0, c.width, 4, srcDc, 0, 0, c.sourceWidth, 2, SRCCOPY));
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(dst.At24(x, 0), Rgb(c.columns[x] * 10 + 1, 0, 0)) << "column " << x;
            // Two source rows fill four, so output rows 0 and 1 show source row 0, and row 3 shows
            // source row 1.
            EXPECT_EQ(dst.At24(x, 1), Rgb(c.columns[x] * 10 + 1, 0, 0)) << "column " << x;
            EXPECT_EQ(dst.At24(x, 3), Rgb(c.columns[x] * 10 + 1, 99, 0)) << "column " << x;
        }
    }
}

TEST_F(BlitTest, StretchConvertsBetweenDepths)
{
    struct Case {
        const char *what;
        Kind from;
        Kind to;
    } cases[] = {
        {"24 to 16", Kind::Bgr888, Kind::Rgb565},
        {"8 to 16", Kind::Indexed8, Kind::Rgb565},
        {"16 to 24", Kind::Rgb565, Kind::Bgr888},
    };
    const std::vector<COLORREF> table = {Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 0, 255)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dib src, dst;
        MakeDib(src, c.from, 2, 1, true, DIB_RGB_COLORS, table);
        MakeDib(dst, c.to, 4, 2);
        // The same red and blue pixels, written as the source kind stores them: table indexes 1
        // and 2, 565 words, or 24-bit colours.
        Put(src, 0, 0, c.from == Kind::Indexed8 ? 1 : c.from == Kind::Rgb565 ? 0xF800 : Rgb(255, 0, 0));
        Put(src, 1, 0, c.from == Kind::Indexed8 ? 2 : c.from == Kind::Rgb565 ? 0x001F : Rgb(0, 0, 255));
        MemoryDc srcDc(src.bitmap), dstDc(dst.bitmap);
        ASSERT_TRUE(StretchBlt(dstDc, 0, 0, 4, 2, srcDc, 0, 0, 2, 1, SRCCOPY));
        std::uint32_t red = c.to == Kind::Rgb565 ? 0xF800 : Rgb(255, 0, 0);
        std::uint32_t blue = c.to == Kind::Rgb565 ? 0x001F : Rgb(0, 0, 255);
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(Get(dst, 0, y), red);
            EXPECT_EQ(Get(dst, 1, y), red);
            EXPECT_EQ(Get(dst, 2, y), blue);
            EXPECT_EQ(Get(dst, 3, y), blue);
        }
    }
}

TEST_F(BlitTest, TransparentImageSkipsTheKeyColour)
{
    const COLORREF key = Rgb(176, 176, 176);
    // The key packs to 0xB596, which widens back to (181, 178, 181) and not to (176, 176, 176). A
    // 16-bit source therefore has to be compared in its stored form; comparing widened colours
    // would never find this key.
    const std::uint16_t key565 = ((176 >> 3) << 11) | ((176 >> 2) << 5) | (176 >> 3);
    // Entry 2 differs from the key by one step of blue, so any tolerance in the comparison would
    // wrongly skip it.
    const std::vector<COLORREF> table = {Rgb(0, 0, 0), key, Rgb(176, 176, 177)};
    struct Case {
        const char *what;
        Kind kind;
        std::uint32_t keyed;     // a source pixel that is the key
        std::uint32_t kept;      // one that is not
        COLORREF keptColour;
    } cases[] = {
        {"24-bit compares exactly", Kind::Bgr888, key, Rgb(176, 176, 177), Rgb(176, 176, 177)},
        {"16-bit compares the key as it stores it", Kind::Rgb565, key565, 0x1234u, Rgb(0x10, 0x45, 0xA5)},
        {"8-bit compares its palette colour", Kind::Indexed8, 1, 2, Rgb(176, 176, 177)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dib src, dst;
        MakeDib(src, c.kind, 2, 1, true, DIB_RGB_COLORS, table);
        MakeDib(dst, Kind::Bgr888, 2, 1);
        // This fill appears in no source pixel, so finding it afterwards proves that the pixel was
        // skipped.
        dst.Set24(0, 0, Rgb(1, 2, 3));
        dst.Set24(1, 0, Rgb(1, 2, 3));
        Put(src, 0, 0, c.keyed);
        Put(src, 1, 0, c.kept);
        MemoryDc srcDc(src.bitmap), dstDc(dst.bitmap);
        ASSERT_TRUE(TransparentImage(dstDc, 0, 0, 2, 1, srcDc, 0, 0, 2, 1, key));
        EXPECT_EQ(dst.At24(0, 0), Rgb(1, 2, 3));
        EXPECT_EQ(dst.At24(1, 0), c.keptColour);
    }
}

TEST_F(BlitTest, TransparentImageTakesABitmapAndStretches)
{
    Dib src, dst;
    MakeDib(src, Kind::Bgr888, 2, 1);
    MakeDib(dst, Kind::Bgr888, 4, 2);
    src.Set24(0, 0, Rgb(255, 0, 255));
    src.Set24(1, 0, Rgb(0, 10, 0));
    // The source argument is the bitmap handle itself, with no DC around it. The temporary
    // destination DC lives until the end of the whole expression, so it outlasts the call.
    ASSERT_TRUE(TransparentImage(MemoryDc(dst.bitmap), 0, 0, 4, 2, src.bitmap, 0, 0, 2, 1, Rgb(255, 0, 255)));
    // Output column 1 samples source column 0, which is the key, so the pixel keeps its initial
    // black. Columns 2 and 3 sample source column 1.
    EXPECT_EQ(dst.At24(1, 1), Rgb(0, 0, 0));
    EXPECT_EQ(dst.At24(2, 0), Rgb(0, 10, 0));
    EXPECT_EQ(dst.At24(3, 1), Rgb(0, 10, 0));
}

// Source rectangles reaching outside the source bitmap draw only what lies in
// it; a frame index that made the strip start left of the bitmap draws nothing there.
TEST_F(BlitTest, ClipsTheSourceRectangleToTheSourceBitmap)
{
    // Clipping must not shift what remains. With sourceX at -2, output columns 0 and 1 fall on
    // source columns -2 and -1 and stay untouched, while columns 2 and 3 show source columns 0 and
    // 1, hence "..01".
    struct Case {
        const char *what;
        int sourceX;
        int sourceY;
        const char *row0;   // destination row 0 afterwards: '.' untouched, digit = source column
        const char *row1;
    } cases[] = {
        {"inside", 0, 0, "0123", "0123"},
        {"left of the strip", -2, 0, "..01", "..01"},
        {"a whole frame left", -4, 0, "....", "...."},
        {"right of the strip", 2, 0, "23..", "23.."},
        {"above", 0, -1, "....", "0123"},
        {"below", 0, 1, "0123", "...."},
        {"far away", 1000, -1000, "....", "...."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Source and destination sizes are equal, so the stretching calls scale nothing and all
        // three must give the same picture.
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(mode == 0 ? "BitBlt" : mode == 1 ? "StretchBlt" : "TransparentImage");
            Dib src, dst;
            MakeDib(src, Kind::Bgr888, 4, 2);
            MakeDib(dst, Kind::Bgr888, 4, 2);
            for (int x = 0; x < 4; ++x) {
                // Red is the column number, 0 to 3, so the fill of 9 cannot be mistaken for a
                // copied pixel. Both rows are alike: the strings show whether a row was drawn, not
                // which source row it came from.
                src.Set24(x, 0, Rgb(x, 1, 1));
                src.Set24(x, 1, Rgb(x, 1, 1));
                dst.Set24(x, 0, Rgb(9, 9, 9));
                dst.Set24(x, 1, Rgb(9, 9, 9));
            }
            MemoryDc srcDc(src.bitmap), dstDc(dst.bitmap);
            if (mode == 0) BitBlt(dstDc, 0, 0, 4, 2, srcDc, c.sourceX, c.sourceY, SRCCOPY);
            if (mode == 1) StretchBlt(dstDc, 0, 0, 4, 2, srcDc, c.sourceX, c.sourceY, 4, 2, SRCCOPY);
            // No source pixel has the key colour, so here the call acts as a plain copy.
            if (mode == 2) TransparentImage(dstDc, 0, 0, 4, 2, srcDc, c.sourceX, c.sourceY, 4, 2, Rgb(200, 200, 200));
            for (int y = 0; y < 2; ++y) {
                const char *expect = y == 0 ? c.row0 : c.row1;
                for (int x = 0; x < 4; ++x) {
                    COLORREF want = expect[x] == '.' ? Rgb(9, 9, 9) : Rgb(expect[x] - '0', 1, 1);
                    EXPECT_EQ(dst.At24(x, y), want) << "pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(BlitTest, ClipsTheDestinationToItsBitmap)
{
    Dib src, dst;
    MakeDib(src, Kind::Rgb565, 8, 8);
    MakeDib(dst, Kind::Rgb565, 4, 4);
    Fill16(src, 0xABCD);
    MemoryDc srcDc(src.bitmap), dstDc(dst.bitmap);
    // Covers columns -3 to 4 and rows 2 to 9, so rows 2 and 3 of the bitmap are filled. The
    // stretch that follows covers columns 2 and up over every row. Pixel (0, 3) can thus come only
    // from the first call, (3, 0) only from the second, and (0, 0) from neither.
    EXPECT_TRUE(BitBlt(dstDc, -3, 2, 8, 8, srcDc, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dstDc, 2, -50, 100, 100, srcDc, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(dst.At16(0, 3), 0xABCD);
    EXPECT_EQ(dst.At16(3, 0), 0xABCD);
    EXPECT_EQ(dst.At16(0, 0), 0);

    // Coordinates at the ends of the range draw nothing and overflow nothing.
    Fill16(dst, 0);
    // Adding position and size here, INT32_MAX - 2 + 8, does not fit in 32 bits; a wrapped sum
    // could look like a valid rectangle.
    EXPECT_TRUE(BitBlt(dstDc, INT32_MAX - 2, INT32_MIN + 2, 8, 8, srcDc, INT32_MIN, INT32_MAX, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dstDc, INT32_MIN, 0, INT32_MAX, 4, srcDc, INT32_MAX - 1, 0, INT32_MAX, 8, SRCCOPY));
    EXPECT_TRUE(TransparentImage(dstDc, 0, INT32_MAX - 1, 4, INT32_MAX, srcDc, 0, INT32_MIN, 8, INT32_MAX, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At16(x, y), 0);
    // The rectangle's width does not fit in a signed 32-bit value either, yet the fill must still
    // reach the last pixel.
    RECT everything{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_NE(FillRect(dstDc, &everything, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    EXPECT_EQ(dst.At16(3, 3), 0xFFFF);
}

TEST_F(BlitTest, BlitWithinOneBitmapReadsThePixelsAsTheyWere)
{
    Dib dib;
    MakeDib(dib, Kind::Rgb565, 5, 1);
    for (int x = 0; x < 5; ++x) dib.Set16(x, 0, static_cast<std::uint16_t>(x + 1));
    MemoryDc dc(dib.bitmap);
    // Source and destination overlap by three pixels. Copying left to right in place would read
    // pixels already overwritten and smear the first value into 1, 1, 1, 1, 1.
    ASSERT_TRUE(BitBlt(dc, 1, 0, 4, 1, dc, 0, 0, SRCCOPY));
    const std::uint16_t expected[] = {1, 1, 2, 3, 4};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dib.At16(x, 0), expected[x]) << "pixel " << x;
}

TEST_F(BlitTest, ViewportOriginMovesBothSides)
{
    Dib src, dst;
    MakeDib(src, Kind::Bgr888, 4, 4);
    MakeDib(dst, Kind::Bgr888, 4, 4);
    src.Set24(2, 3, Rgb(7, 7, 7));
    MemoryDc srcDc(src.bitmap), dstDc(dst.bitmap);
    // Painting at (-left, -top) as into a bitmap of an update rectangle's size.
    POINT previous{-1, -1};
    ASSERT_TRUE(SetViewportOrgEx(dstDc, -10, -20, &previous));
    EXPECT_EQ(previous.x, 0);
    ASSERT_TRUE(SetViewportOrgEx(srcDc, 1, 1, nullptr));
    // The origin is added to the logical point: 10 - 10 and 20 - 20 give destination pixel (0, 0),
    // and 1 + 1 and 2 + 1 give source pixel (2, 3), the one marked above.
    ASSERT_TRUE(BitBlt(dstDc, 10, 20, 1, 1, srcDc, 1, 2, SRCCOPY));
    EXPECT_EQ(dst.At24(0, 0), Rgb(7, 7, 7));
    // Every call moves it again.
    ASSERT_TRUE(SetViewportOrgEx(dstDc, 0, 0, &previous));
    EXPECT_EQ(previous.x, -10);
    EXPECT_EQ(previous.y, -20);
}

TEST_F(BlitTest, FailsLoudlyOnOtherRasterOperationsAndMirroring)
{
    // With aborting switched off, the unsupported calls below return and their FALSE can be
    // checked.
    handset::test::SetUnsupportedAborts(false);
    Dib dib;
    MakeDib(dib, Kind::Rgb565, 2, 2);
    MemoryDc dc(dib.bitmap);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, 0x00EE0086));
    // A negative width asks for a mirrored picture. It is tried on the destination side here and
    // on the source side in the next call.
    EXPECT_FALSE(StretchBlt(dc, 0, 0, -1, 1, dc, 0, 0, 1, 1, SRCCOPY));
    EXPECT_FALSE(TransparentImage(dc, 0, 0, 1, 1, dc, 0, 0, -1, 1, 0));
}

} // namespace
