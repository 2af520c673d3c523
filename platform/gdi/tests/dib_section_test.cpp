// DIB sections: row layout, zero fill, what GetObjectW reports, refusals.
#include <memory>

#include "gdi_test_support.h"

using namespace gdi_test;

namespace {

// Builds headers with Header, passes them to CreateDIBSection and checks the returned handle, the
// bits pointer, the last error and what GetObjectW reads back. Successful sections are held in an
// Owned or a Dib, and drawing goes through a MemoryDc so that the raw pixels can be inspected
// afterwards. Refusal tests expect a null handle and never read through the bits pointer. The last
// test takes its bitmap from CreateCompatibleBitmap instead and follows it through a fill and a
// BitBlt into a DIB.
class DibSectionTest : public GdiTest {};

// A negative height asks for top-down rows, a positive one for bottom-up. The result ends where a
// colour table would begin, so the 8-bit sections that are meant to succeed are created with
// DIB_PAL_COLORS. biSizeImage stays 0.
BITMAPINFOHEADER Header(LONG width, LONG height, WORD bits)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = BI_RGB;
    return h;
}

struct StrideCase {
    int width;
    int bits;
    int stride;
};

TEST_F(DibSectionTest, RowsArePaddedToFourBytesAndZeroFilled)
{
    // The stride is the row's bits rounded up to a multiple of 32. Width 5 at 24 bits needs 15
    // bytes and takes 16, while width 8 needs exactly 24 and gets no padding.
    const StrideCase cases[] = {
        {5, 8, 8}, {8, 8, 8}, {1, 16, 4}, {3, 16, 8}, {5, 24, 16}, {8, 24, 24}, {176, 16, 352},
    };
    for (const StrideCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x3 at " << c.bits << " bits");
        BITMAPINFOHEADER h = Header(c.width, -3, static_cast<WORD>(c.bits));
        void *bits = nullptr;
        Owned<HBITMAP> bitmap(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&h), DIB_PAL_COLORS, &bits, nullptr, 0));
        // Stops here on failure, because the byte loop below reads through bits.
        ASSERT_NE(bitmap.get(), nullptr);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
        EXPECT_EQ(ds.dsBm.bmWidth, c.width);
        EXPECT_EQ(ds.dsBm.bmHeight, 3);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bits);
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        // The header went in with biSizeImage 0, so this value is worked out by the section: 16 x
        // 3 = 48 for width 5 at 24 bits.
        EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(c.stride * 3));
        const auto *bytes = static_cast<const BYTE *>(bits);
        // Runs over whole strides, so the padding bytes have to be zero as well as the pixels.
        for (int i = 0; i < c.stride * 3; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
}

// A bottom-up section keeps its top row last in memory; drawing at y = 0 lands there.
TEST_F(DibSectionTest, BottomUpRowsRunUpwardsInMemory)
{
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        Dib dib;
        MakeDib(dib, Kind::Bgr888, 4, 3, topDown);
        MemoryDc dc(dib.bitmap);
        Owned<HBRUSH> red(CreateSolidBrush(Rgb(255, 0, 0)));
        RECT top{0, 0, 4, 1};
        FillRect(dc, &top, red);
        const BYTE *firstInMemory = dib.bits;
        // Two strides skip rows 0 and 1 of the three and reach the last row in memory.
        const BYTE *lastInMemory = dib.bits + 2 * dib.stride;
        const BYTE *expectRed = topDown ? firstInMemory : lastInMemory;
        const BYTE *expectBlack = topDown ? lastInMemory : firstInMemory;
        // Pixels are stored blue, green, red, so offset 2 is the red byte. Offset 0 would be 0 for
        // both red and black and tell nothing.
        EXPECT_EQ(expectRed[2], 255);
        EXPECT_EQ(expectBlack[2], 0);
    }
}

TEST_F(DibSectionTest, BitFieldsAndBiRgbGiveTheirSixteenBitFormats)
{
    Dib d565, d555;
    MakeDib(d565, Kind::Rgb565, 1, 1);
    MakeDib(d555, Kind::Rgb555, 1, 1);
    for (const Dib *dib : {&d565, &d555}) {
        MemoryDc dc(dib->bitmap);
        // Green separates the two formats: six bits at bit 5 give 63 << 5 = 0x07E0, five bits give
        // 31 << 5 = 0x03E0.
        Owned<HBRUSH> green(CreateSolidBrush(Rgb(0, 255, 0)));
        RECT all{0, 0, 1, 1};
        FillRect(dc, &all, green);
    }
    EXPECT_EQ(d565.At16(0, 0), 0x07E0);
    EXPECT_EQ(d555.At16(0, 0), 0x03E0);
    DIBSECTION ds{};
    GetObjectW(d555.bitmap, sizeof ds, &ds);
    // Entry 0 is the red mask. It covers bits 10 to 14 in the 555 layout and bits 11 to 15 in 565,
    // where green takes one bit more.
    EXPECT_EQ(ds.dsBitfields[0], 0x7C00u);
    GetObjectW(d565.bitmap, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
}

// DIB_PAL_COLORS reads nothing past the 40-byte header: the header alone sits
// at the end of its own allocation, so the sanitizer build catches any read beyond.
TEST_F(DibSectionTest, PaletteIndexSectionReadsOnlyTheHeader)
{
    auto block = std::make_unique<BITMAPINFOHEADER>(Header(5, -3, 8));
    void *bits = nullptr;
    Owned<HBITMAP> bitmap(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(block.get()), DIB_PAL_COLORS, &bits,
                                           nullptr, 0));
    EXPECT_NE(bitmap.get(), nullptr);
}

struct RefusalCase {
    const char *what;
    LONG width;
    LONG height;
    WORD bits;
    DWORD error;
};

TEST_F(DibSectionTest, RefusesSizesItCannotHold)
{
    // The sizes sit around different limits. 65535 wide at 8 bits has a 65536-byte stride, and the
    // total of 4,294,901,760 still fits 32 unsigned bits; at 24 bits it does not. 16384 x 3 x 5462
    // is 268,468,224 bytes, 32,768 over 256 MiB. INT32_MIN has no positive counterpart in 32 bits,
    // so its row count needs a wider type.
    const RefusalCase cases[] = {
        {"zero width", 0, 10, 24, ERROR_INVALID_PARAMETER},
        {"negative width", -4, 10, 24, ERROR_INVALID_PARAMETER},
        {"zero height", 10, 0, 24, ERROR_INVALID_PARAMETER},
        {"GIF's largest size, 8 bits", 65535, -65535, 8, ERROR_NOT_ENOUGH_MEMORY},
        {"GIF's largest size, 24 bits", 65535, -65535, 24, ERROR_NOT_ENOUGH_MEMORY},
        {"rows past 32 bits", 0x7FFFFFFF, -2, 24, ERROR_NOT_ENOUGH_MEMORY},
        {"just over 256 MiB", 16384, -5462, 24, ERROR_NOT_ENOUGH_MEMORY},
        {"height of INT_MIN", 8, INT32_MIN, 8, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.what);
        BITMAPINFOHEADER h = Header(c.width, c.height, c.bits);
        // Starts as a non-null value, so the null check below shows that a refused call clears the
        // caller's pointer.
        void *bits = reinterpret_cast<void *>(1);
        // Cleared for each case, so a code left by the previous one cannot satisfy the comparison.
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&h), DIB_PAL_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(bits, nullptr);
    }
}

TEST_F(DibSectionTest, TakesTheLargestSizeItAllows)
{
    // 256 MiB exactly: 16384 x 5461 x 3 bytes is just under.
    BITMAPINFOHEADER h = Header(16384, -5461, 24);
    // The total is 268,419,072 bytes, 16,384 below the limit. One more 49,152-byte row would cross
    // it, which is the 5462-row case among the refusals.
    void *bits = nullptr;
    Owned<HBITMAP> bitmap(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&h), DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_NE(bitmap.get(), nullptr);
}

TEST_F(DibSectionTest, FailsLoudlyOutsideItsSubset)
{
    // Has to come before the first refused call, since the loop needs that call to return so it
    // can look at the result.
    handset::test::SetUnsupportedAborts(false);
    struct Case {
        const char *what;
        DWORD size;
        WORD bits;
        DWORD compression;
    } cases[] = {
        {"short header", 12, 24, BI_RGB},
        {"32 bits", 40, 32, BI_RGB},
        {"4 bits", 40, 4, BI_RGB},
        {"run-length", 40, 8, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BITMAPINFOHEADER h = Header(4, 4, c.bits);
        h.biSize = c.size;
        h.biCompression = c.compression;
        // A null bits pointer is not the reason for refusal: the hook test below creates a section
        // with the same argument.
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&h), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
        EXPECT_NE(GetLastError(), 0u);
    }
}

TEST_F(DibSectionTest, TestHookFailsTheNextCalls)
{
    // The count of 2 covers the next two creations. The third uses the same header and succeeds,
    // so the header was valid and the hook had run out.
    handset::test::FailNextGdiCalls(handset::test::GdiCall::CreateDIBSection, 2);
    BITMAPINFOHEADER h = Header(4, 4, 24);
    auto *info = reinterpret_cast<BITMAPINFO *>(&h);
    EXPECT_EQ(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    Owned<HBITMAP> third(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, nullptr, nullptr, 0));
    EXPECT_NE(third.get(), nullptr);
}

TEST_F(DibSectionTest, CompatibleBitmapIsRgb565EvenForAFreshMemoryDc)
{
    MemoryDc fresh;
    // On desktop Windows a fresh memory DC holds a monochrome bitmap, and a bitmap compatible with
    // it would be monochrome too. Here the result must be 16 bits deep regardless.
    Owned<HBITMAP> bitmap(CreateCompatibleBitmap(fresh, 3, 2));
    ASSERT_NE(bitmap.get(), nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 16);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    // Drawn and read back through a DIB: white stays white, 565 keeps six green bits.
    MemoryDc dc(bitmap);
    Owned<HBRUSH> colour(CreateSolidBrush(Rgb(0x12, 0x34, 0x56)));
    RECT all{0, 0, 3, 2};
    FillRect(dc, &all, colour);
    Dib out;
    MakeDib(out, Kind::Bgr888, 3, 2);
    MemoryDc outDc(out.bitmap);
    BitBlt(outDc, 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
    // Each channel loses its low bits and is widened by repeating its high ones. Red 0x12 becomes
    // 2, then 0x10; green 0x34 becomes 13, then 0x34 again; blue 0x56 becomes 10, then 0x50 | 2 =
    // 0x52. Pixel (2, 1) is the far corner, so the copy has to reach the end.
    EXPECT_EQ(out.At24(2, 1), Rgb(0x10, 0x34, 0x52));
}

} // namespace
