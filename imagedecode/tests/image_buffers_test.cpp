// The image buffers over the platform's DIB sections, and the preview fit.
#include <gtest/gtest.h>

#include <climits>

#include "handset/gdi.h"
#include "handset/test/gdi.h"
#include "handset/test/memory.h"
#include "imagedecode/tests/test_support.h"

namespace {

using pixread_test::Caught;
using pixread_test::Describe;
using pixread_test::MakeError;

struct CreateRow {
    int width, height, bytesPerPixel;
    BOOL mask;
    CSize size;
    // In pixels, up to the next multiple of 4: a width of 5 gives 3, so a row at 3 bytes a pixel
    // takes (5 + 3) * 3 = 24 bytes.
    int padding;
    int rowBytes;    // of the section, from the platform
    int maskBytes;   // 0: no mask
    bool palette;
};

TEST(ImageBuffers, CreateLaysOutRowsMaskAndPalette)
{
    // Sizes of zero or less are no error: Create leaves an empty picture, as the last two rows
    // expect.
    const CreateRow rows[] = {
        {5, 3, 1, FALSE, {5, 3}, 3, 8, 0, true},
        {5, 3, 3, TRUE, {5, 3}, 3, 24, 8, false},
        {8, 2, 3, FALSE, {8, 2}, 0, 24, 0, false},
        {1, 1, 1, TRUE, {1, 1}, 3, 4, 4, true},
        {0, 10, 3, FALSE, {0, 0}, 0, 0, 0, false},
        {10, -4, 1, FALSE, {0, 0}, 0, 0, 0, false},
    };
    for (const CreateRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " at " << row.bytesPerPixel);
        // Taken before Create, so that the count after Free shows whether a bitmap is left over.
        const int baseline = handset::test::GdiObjectCount();
        CImgData image;
        ASSERT_FALSE(Caught([&] { image.Create(row.width, row.height, row.bytesPerPixel, row.mask); }));
        EXPECT_EQ(image.m_size, row.size);
        EXPECT_EQ(image.m_padding, row.padding);
        EXPECT_EQ(image.m_bytesPerPixel, row.bytesPerPixel);
        if (row.rowBytes) {
            ASSERT_NE(image.m_bitmap, nullptr);
            DIBSECTION section{};
            // GetObjectW fills a whole DIBSECTION only for a bitmap made as a DIB section, so the
            // returned size shows the kind of bitmap too.
            ASSERT_EQ(GetObjectW(image.m_bitmap, sizeof section, &section), static_cast<int>(sizeof section));
            EXPECT_EQ(section.dsBm.bmWidthBytes, row.rowBytes);
            EXPECT_EQ(image.RowBytes(), row.rowBytes);
            EXPECT_EQ(section.dsBm.bmBits, image.m_bits);
            // A negative height is how a DIB says that its first row in memory is the top one.
            EXPECT_EQ(section.dsBmih.biHeight, -row.height) << "top-down";
            // Covers the padding bytes too, as rowBytes counts them.
            for (int i = 0; i < row.rowBytes * row.height; ++i)
                ASSERT_EQ(image.m_bits[i], 0) << "zero-filled";
        } else {
            EXPECT_EQ(image.m_bitmap, nullptr);
            EXPECT_EQ(image.m_bits, nullptr);
        }
        if (row.maskBytes) {
            DIBSECTION mask{};
            ASSERT_EQ(GetObjectW(image.m_maskBitmap, sizeof mask, &mask), static_cast<int>(sizeof mask));
            EXPECT_EQ(mask.dsBm.bmWidthBytes, row.maskBytes);
            EXPECT_EQ(mask.dsBm.bmBitsPixel, 8);
        } else {
            EXPECT_EQ(image.m_maskBitmap, nullptr);
        }
        if (row.palette) {
            ASSERT_NE(image.m_palette, nullptr);
            EXPECT_EQ(image.m_palette->version, 0x0300);
            EXPECT_EQ(image.m_palette->count, 256);
            EXPECT_TRUE(image.m_ownsPalette);
        } else {
            EXPECT_EQ(image.m_palette, nullptr);
        }
        // Called here and not left to the end of the scope, so the count and the cleared fields
        // can be looked at.
        image.Free();
        EXPECT_EQ(handset::test::GdiObjectCount(), baseline) << "Free deletes every bitmap";
        EXPECT_EQ(image.m_bits, nullptr);
        EXPECT_EQ(image.m_transparent, -1);
    }
}

TEST(ImageBuffers, ACreateThatCannotBeMadeLeavesAnEmptyPicture)
{
    enum class Fault { None, Section, Palette };
    struct Row {
        const char *name;
        int width, height, bytesPerPixel;
        BOOL mask;
        Fault fault;
    };
    // 40000 x 40000 x 3 is 4.8 billion bytes, beyond 32 bits, and INT_MAX cannot be rounded up to
    // a multiple of 4 in an int. The last two rows fail a call on purpose, the palette one at a
    // point where both sections exist and have to be given back.
    const Row rows[] = {
        {"more than the platform holds", 40000, 40000, 3, FALSE, Fault::None},
        {"a row wider than 32 bits reach", INT_MAX, 1, 1, FALSE, Fault::None},
        {"the picture's section", 16, 16, 1, TRUE, Fault::Section},
        {"the palette block, after both sections", 16, 16, 1, TRUE, Fault::Palette},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int baseline = handset::test::GdiObjectCount();
        CImgData image;
        image.Create(4, 4, 1, FALSE);   // something to free first
        // Set only now, since the Create above has to succeed.
        if (row.fault == Fault::Section)
            handset::test::FailNextGdiCalls(handset::test::GdiCall::CreateDIBSection, 1);
        if (row.fault == Fault::Palette)
            handset::test::FailNextAllocationsOnThisThread(1);
        auto error = Caught([&] { image.Create(row.width, row.height, row.bytesPerPixel, row.mask); });
        // Both faults are switched off before the checks, which may allocate, and before the next
        // row.
        handset::test::FailNextGdiCalls(handset::test::GdiCall::CreateDIBSection, 0);
        handset::test::FailNextAllocationsOnThisThread(0);
        EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_OUT_OF_MEMORY)));
        EXPECT_EQ(image.m_bitmap, nullptr);
        EXPECT_EQ(image.m_maskBitmap, nullptr);
        EXPECT_EQ(image.m_palette, nullptr);
        EXPECT_EQ(image.m_size, CSize(0, 0));
        // The baseline was taken before the first Create, so this also proves that the earlier
        // picture's bitmap is gone.
        EXPECT_EQ(handset::test::GdiObjectCount(), baseline);
    }
}

TEST(ImageBuffers, LayerAndInfoStartEmpty)
{
    CImgLayer layer;
    EXPECT_EQ(layer.m_disposal, 1);
    EXPECT_EQ(layer.m_delay, 0);
    EXPECT_EQ(layer.m_decodedRect, CRect(0, 0, 0, 0));
    EXPECT_EQ(layer.m_image.m_bits, nullptr);
    CImgInfo info;
    EXPECT_EQ(info.m_background, -1);
    EXPECT_EQ(info.m_reserved1, -1);
    EXPECT_EQ(info.m_reserved2, -1);
    EXPECT_EQ(info.m_block, nullptr);
}

struct FitRow {
    int targetW, targetH, srcW, srcH;
    BOOL enlarge;
    CSize expected;
};

TEST(ImageBuffers, FitSizeKeepAspect)
{
    // The tighter side sets the scale and the other follows, rounded down but at least 1: for
    // 480x640 into 160x120 the height gives 480 * 120 / 640 = 90. A picture that fits grows only
    // with enlarge set.
    const FitRow rows[] = {
        {160, 120, 100, 50, FALSE, {100, 50}},       // fits: kept
        {160, 120, 100, 50, TRUE, {160, 80}},        // enlarged by the width
        {160, 120, 1000, 1, FALSE, {160, 1}},        // height 0.16 raised to 1
        {160, 120, 640, 480, FALSE, {160, 120}},
        {160, 120, 480, 640, FALSE, {90, 120}},      // the height limits
        {100, 100, 300, 200, FALSE, {100, 66}},      // + 0.5 truncates
        {160, 120, 1, 1000, FALSE, {1, 120}},
        // Products beyond 32 bits: 60000 x 60000 and 50000 x 50000.
        {60000, 50000, 50000, 60000, FALSE, {41666, 50000}},
        {50000, 60000, 60000, 50000, FALSE, {50000, 41666}},
        // Nothing to fit.
        {160, 120, 0, 50, FALSE, {0, 0}},
        {160, 120, -5, 50, FALSE, {0, 0}},
        {0, 120, 100, 50, FALSE, {0, 0}},
    };
    for (const FitRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.srcW << "x" << row.srcH << " into " << row.targetW << "x" << row.targetH);
        // Values that no row expects, so a call that leaves out untouched is noticed, above all
        // where {0, 0} is due.
        CSize out(-7, -7);
        FitSizeKeepAspect(row.targetW, row.targetH, row.srcW, row.srcH, &out, row.enlarge);
        EXPECT_EQ(out, row.expected);
    }
}

} // namespace
