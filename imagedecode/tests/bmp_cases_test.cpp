// The BMP decoder on hand-made files, for what no tool writes: 2-bit rows,
// RLE4, the RLE escapes, 16-bit bit fields, palette counts, refused headers;
// then crops and scales against the nearest-neighbour oracle, cut files,
// and widths whose rows do not fit in 32 bits.
#include <gtest/gtest.h>

#include <string>

#include "handset/test/memory.h"
#include "imagedecode/bmp_decoder.h"
#include "imagedecode/decode_error.h"
#include "imagedecode/tests/bmp_writer.h"

namespace {

using pixread_test::BmpRecipe;
using pixread_test::Bytes;
using pixread_test::Caught;
using pixread_test::ColoursOf;
using pixread_test::Describe;
using pixread_test::Layers;
using pixread_test::LoadAll;
using pixread_test::MakeBmp;
using pixread_test::MakeError;
using pixread_test::MemorySource;
using pixread_test::NearestOracle;
using pixread_test::PaddedRows;
using pixread_test::Picture;
using pixread_test::PixelsOf;
using pixread_test::TryInfo;
using pixread_test::TryLoad;
using pixread_test::TryPreview;

std::vector<std::array<BYTE, 3>> Greys(int count)
{
    std::vector<std::array<BYTE, 3>> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back({static_cast<BYTE>(i), static_cast<BYTE>(i + 100), static_cast<BYTE>(i + 200)});
    return palette;
}

BmpRecipe Recipe(int width, int height, int bits, Bytes pixels, int compression = 0)
{
    BmpRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.bits = bits;
    recipe.compression = compression;
    recipe.pixels = std::move(pixels);
    if (bits <= 8)
        recipe.palette = Greys(1 << bits);
    return recipe;
}

struct PixelRow {
    const char *name;
    BmpRecipe recipe;
    Picture expected;   // top-down; indices or red, green, blue
};

Picture Indices(int width, int height, Bytes pixels) { return Picture{width, height, 1, std::move(pixels)}; }
Picture Colours(int width, int height, Bytes pixels) { return Picture{width, height, 3, std::move(pixels)}; }

TEST(BmpCases, HandMadeRowsDecodeToTheirPixels)
{
    BmpRecipe fiveSixFive = Recipe(2, 1, 16, PaddedRows({{0xFF, 0xFF, 0xE0, 0x07}}), 3);
    fiveSixFive.masks = {0xF800, 0x07E0, 0x001F};
    BmpRecipe fiveFiveFive = Recipe(2, 1, 16, PaddedRows({{0xFF, 0x7F, 0x1F, 0x00}}));
    BmpRecipe otherMasks = Recipe(1, 1, 16, PaddedRows({{0xE0, 0x03}}), 3);
    otherMasks.masks = {0x7C00, 0x03E0, 0x001F};
    BmpRecipe core = Recipe(3, 2, 24, PaddedRows({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}}));
    core.headerSize = 12;
    BmpRecipe sixtyFour = Recipe(2, 1, 8, PaddedRows({{3, 4}}));
    sixtyFour.headerSize = 64;

    const PixelRow rows[] = {
        {"2 bits, most significant pair first", Recipe(5, 2, 2, PaddedRows({{0x1B, 0xC0}, {0xE4, 0x40}})),
         Indices(5, 2, {3, 2, 1, 0, 1, 0, 1, 2, 3, 3})},
        {"1 bit", Recipe(9, 1, 1, PaddedRows({{0xA5, 0x80}})), Indices(9, 1, {1, 0, 1, 0, 0, 1, 0, 1, 1})},
        {"4 bits, high nibble first", Recipe(3, 1, 4, PaddedRows({{0x12, 0x30}})), Indices(3, 1, {1, 2, 3})},
        {"24 bits: 3 pad bytes, and the bottom file row is output row 1",
         Recipe(3, 2, 24, PaddedRows({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}})),
         Colours(3, 2, {12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7})},
        {"24 bits, core header", core, Colours(3, 2, {12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7})},
        {"32 bits: the fourth byte is dropped", Recipe(2, 1, 32, {1, 2, 3, 99, 4, 5, 6, 98}), Colours(2, 1, {3, 2, 1, 6, 5, 4})},
        {"16 bits 5-6-5: 0xFFFF and 0x07E0", fiveSixFive, Colours(2, 1, {248, 248, 248, 0, 248, 0})},
        {"16 bits 5-5-5: 0x7FFF and 0x001F", fiveFiveFive, Colours(2, 1, {248, 248, 248, 0, 0, 248})},
        {"16 bits, bit fields whose green mask is not 5-6-5: 0x03E0 is green", otherMasks, Colours(1, 1, {0, 248, 0})},
        {"a 64-byte header's rest is passed", sixtyFour, Indices(2, 1, {3, 4})},
        {"RLE8: a run filling the width, its end of line consumed", Recipe(3, 2, 8, {3, 5, 0, 0, 2, 7, 0, 0, 0, 1}, 1),
         Indices(3, 2, {7, 7, 0, 5, 5, 5})},
        {"RLE8: runs past the width are not stored", Recipe(3, 2, 8, {5, 5, 0, 0, 1, 6, 0, 0, 0, 1}, 1),
         Indices(3, 2, {6, 0, 0, 5, 5, 5})},
        {"RLE8: a full row without an end of line; the next row starts right after",
         Recipe(2, 2, 8, {2, 4, 1, 9, 0, 0, 0, 1}, 1), Indices(2, 2, {9, 0, 4, 4})},
        {"RLE8: an absolute run with its pad byte", Recipe(3, 1, 8, {0, 3, 1, 2, 3, 0, 0, 0, 0, 1}, 1),
         Indices(3, 1, {1, 2, 3})},
        {"RLE8: delta ends the row and its offsets are consumed", Recipe(3, 2, 8, {1, 4, 0, 2, 5, 5, 2, 9, 0, 1}, 1),
         Indices(3, 2, {9, 9, 0, 4, 0, 0})},
        {"RLE8: end of bitmap ends only the row", Recipe(2, 2, 8, {1, 3, 0, 1, 1, 8, 0, 0}, 1),
         Indices(2, 2, {8, 0, 3, 0})},
        {"RLE4: 00 03 12 30, no pad byte", Recipe(3, 1, 4, {0, 3, 0x12, 0x30, 0, 0, 0, 1}, 2), Indices(3, 1, {1, 2, 3})},
        {"RLE4: 00 05 12 34 50 00, the pad byte consumed", Recipe(5, 1, 4, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 0, 1}, 2),
         Indices(5, 1, {1, 2, 3, 4, 5})},
        {"RLE4: a run alternates its high and low nibble", Recipe(5, 1, 4, {5, 0xAB, 0, 0, 0, 1}, 2),
         Indices(5, 1, {10, 11, 10, 11, 10})},
        {"8 bits with compression 3 is RLE8", Recipe(2, 1, 8, {2, 6, 0, 1}, 3), Indices(2, 1, {6, 6})},
    };
    for (const PixelRow &row : rows) {
        SCOPED_TRACE(row.name);
        CImgInfo info;
        Layers layers;
        LoadAll(MakeBmp(row.recipe), &info, &layers);
        ASSERT_EQ(layers.count, 1);
        EXPECT_EQ(PixelsOf(layers[0]->m_image), row.expected);
    }
}

TEST(BmpCases, ThePaletteCountAndItsEntries)
{
    struct Row {
        const char *name;
        int bits;
        int coloursUsed;
        int entriesInFile;
        int count;
    } rows[] = {
        {"4 bits, colours used 0", 4, 0, 16, 16},
        {"4 bits, colours used 16", 4, 16, 16, 16},
        {"4 bits, colours used 300", 4, 300, 16, 16},
        {"8 bits, colours used 3", 8, 3, 3, 3},
        {"1 bit, colours used 0", 1, 0, 2, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BmpRecipe recipe = Recipe(2, 1, row.bits, PaddedRows({{0x00, 0x01}}));
        recipe.coloursUsed = row.coloursUsed;
        recipe.palette = Greys(row.entriesInFile);
        IMGINFO info;
        ASSERT_FALSE(TryInfo(MakeBmp(recipe), &info));
        EXPECT_EQ(info.palette.version, 0x0300);
        EXPECT_EQ(info.palette.count, row.count);
        EXPECT_EQ(info.palette.entries[row.count - 1].peRed, row.count - 1);
        EXPECT_EQ(info.palette.entries[row.count - 1].peGreen, row.count - 1 + 100);
        EXPECT_EQ(info.palette.entries[row.count - 1].peBlue, static_cast<BYTE>(row.count - 1 + 200));
        EXPECT_EQ(info.palette.entries[row.count - 1].peFlags, 0);
    }
    // Indices past the count are black.
    BmpRecipe recipe = Recipe(2, 1, 8, PaddedRows({{1, 200}}));
    recipe.coloursUsed = 2;
    recipe.palette = Greys(2);
    CImgInfo info;
    Layers layers;
    LoadAll(MakeBmp(recipe), &info, &layers);
    ASSERT_EQ(layers.count, 1);
    EXPECT_EQ(ColoursOf(layers[0]->m_image), Colours(2, 1, {1, 101, 201, 0, 0, 0}));
}

TEST(BmpCases, TheDescription)
{
    BmpRecipe recipe = Recipe(5, 3, 24, Bytes(48));
    recipe.xPerMetre = 2835;
    recipe.yPerMetre = 3937;
    IMGINFO info;
    ASSERT_FALSE(TryInfo(MakeBmp(recipe), &info));
    EXPECT_EQ(info.format, FILETYPE_BMP);
    EXPECT_EQ(info.size, CSize(5, 3));
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.background, -1);
    EXPECT_EQ(info.layerCount, 1);
    EXPECT_EQ(info.xResolution, 72);
    EXPECT_EQ(info.yResolution, 100);
    EXPECT_EQ(info.palette.count, 0);
    recipe.yPerMetre = 0;
    ASSERT_FALSE(TryInfo(MakeBmp(recipe), &info));
    EXPECT_EQ(info.xResolution, -1) << "one resolution of 0 makes both unknown";
    EXPECT_EQ(info.yResolution, -1);
}

TEST(BmpCases, RefusedFiles)
{
    BmpRecipe v4 = Recipe(2, 1, 24, Bytes(8));
    v4.headerSize = 108;
    BmpRecipe corePlanes = Recipe(2, 1, 24, Bytes(8));
    corePlanes.headerSize = 12;
    corePlanes.planes = 2;
    BmpRecipe coreWidth = Recipe(0, 1, 24, Bytes(8));
    coreWidth.headerSize = 12;
    Bytes noBm = MakeBmp(Recipe(2, 1, 24, Bytes(8)));
    noBm[1] = 'A';
    struct Row {
        const char *name;
        Bytes file;
        pixread_test::Error error;
    } rows[] = {
        {"no BM", noBm, MakeError(IDS_ERR_BAD_IMAGE_DATA, 38001, 137, 1)},
        {"a 108-byte header", MakeBmp(v4), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38001, 137, 13)},
        {"core header with two planes", MakeBmp(corePlanes), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38001, 137, 11)},
        {"core header of width 0", MakeBmp(coreWidth), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38001, 137, 11)},
        {"info header of height 0", MakeBmp(Recipe(2, 0, 24, Bytes(8))), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38001, 137, 12)},
        {"info header of bit count 0", MakeBmp(Recipe(2, 1, 0, Bytes(8))), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38001, 137, 12)},
        {"bit count 3", MakeBmp(Recipe(2, 1, 3, Bytes(8))), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38001, 76, 12)},
        {"bit count 48", MakeBmp(Recipe(2, 1, 48, Bytes(16))), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38001, 76, 12)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The decoder itself: the dispatcher hands it only files that start "BM".
        MemorySource source(row.file);
        CBmpDecoder2 decoder;
        CImgInfo info;
        CImgLayer **layers = nullptr;
        EXPECT_EQ(Describe(Caught([&] { decoder.LoadImages(&source, &info, &layers, nullptr, nullptr); })),
                  Describe(row.error));
        EXPECT_EQ(layers, nullptr);
    }
}

TEST(BmpCases, ANegativeHeightGivesAnEmptyPictureAndPreview)
{
    const Bytes file = MakeBmp(Recipe(3, -2, 24, PaddedRows({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}})));
    IMGINFO description;
    ASSERT_FALSE(TryInfo(file, &description));
    EXPECT_EQ(description.size, CSize(3, -2));
    CImgInfo info;
    Layers layers;
    LoadAll(file, &info, &layers);
    ASSERT_EQ(layers.count, 1);
    EXPECT_EQ(layers[0]->m_image.m_bits, nullptr);
    EXPECT_EQ(layers[0]->m_image.m_size, CSize(0, 0));
    CImgData preview;
    ASSERT_FALSE(TryPreview(file, &preview, CSize(16, 16)));
    EXPECT_EQ(preview.m_size, CSize(0, 0));
}

} // namespace

namespace {

using pixread_test::ReadFile;
using pixread_test::Shell;
using pixread_test::TempFolder;

// Files made now by ImageMagick: 24 bits, 8 bits, RLE8 and 4 bits, 1 bit.
struct MadeFile {
    const char *name;
    Bytes bytes;
};

std::vector<MadeFile> MakeFiles(const TempFolder &folder)
{
    const std::string in = folder.Path("in.ppm");
    Shell("convert -seed 11 -size 36x23 plasma:fractal " + in);
    const std::pair<const char *, std::string> made[] = {
        {"24 bits", "-type truecolor"},
        {"8 bits", "-colors 150 -type palette -compress none"},
        {"RLE8", "-colors 40 -type palette -compress RLE"},
        {"4 bits", "-colors 16 -type palette"},
        {"1 bit", "-colors 2 -type palette"},
    };
    std::vector<MadeFile> files;
    for (const auto &[name, options] : made) {
        const std::string out = folder.Path(std::string(name) + ".bmp");
        Shell("convert " + in + " " + options + " 'BMP3:" + out + "'");
        files.push_back({name, ReadFile(out)});
    }
    return files;
}

Picture FullDecode(const Bytes &file)
{
    CImgInfo info;
    Layers layers;
    LoadAll(file, &info, &layers);
    return layers.count == 1 ? PixelsOf(layers[0]->m_image) : Picture{};
}

TEST(BmpCases, CropsAndScalesFollowTheNearestNeighbourOracle)
{
    TempFolder folder;
    const struct {
        const char *name;
        CSize size;   // of the whole image
        CRect crop;
    } loads[] = {
        {"a crop at its own scale", CSize(36, 23), CRect(5, 3, 30, 20)},
        {"half size", CSize(18, 11), CRect(0, 0, 36, 23)},
        {"twice the size, cropped", CSize(72, 46), CRect(7, 2, 19, 13)},
        {"three times as high, full width (rows repeat)", CSize(36, 69), CRect(0, 0, 36, 23)},
        {"a third as high, full width (rows skipped)", CSize(36, 7), CRect(0, 0, 36, 23)},
        {"a crop over the right and bottom edges", CSize(36, 23), CRect(30, 17, 50, 40)},
        {"shrunk and cropped", CSize(25, 9), CRect(3, 4, 33, 21)},
    };
    for (const MadeFile &file : MakeFiles(folder)) {
        SCOPED_TRACE(file.name);
        const Picture full = FullDecode(file.bytes);
        ASSERT_EQ(full.width, 36);
        for (const auto &load : loads) {
            SCOPED_TRACE(load.name);
            CSize size = load.size;
            CRect crop = load.crop;
            CImgInfo info;
            Layers layers;
            LoadAll(file.bytes, &info, &layers, &size, &crop);
            ASSERT_EQ(layers.count, 1);
            const Picture scaled = PixelsOf(layers[0]->m_image);
            CRect part;
            const CRect whole(0, 0, 36, 23);
            part.IntersectRect(&whole, &crop);
            EXPECT_EQ(scaled, NearestOracle(full, part, scaled.width, scaled.height));
        }
    }
}

// Each output row of a cut file is the full decode's row, the start of it
// with the rest as the picture held it (zero), or all zero; and the rows
// go from complete (at the bottom, read first) to empty.
void ExpectCutRows(const Picture &cut, const Picture &full)
{
    ASSERT_EQ(cut.width, full.width);
    ASSERT_EQ(cut.height, full.height);
    const size_t rowBytes = static_cast<size_t>(full.width) * full.channels;
    int state = 0;   // 0 complete rows, 1 after the partial row
    for (int y = full.height - 1; y >= 0; --y) {
        const BYTE *a = cut.pixels.data() + y * rowBytes;
        const BYTE *b = full.pixels.data() + y * rowBytes;
        size_t same = 0;
        while (same < rowBytes && a[same] == b[same])
            ++same;
        // A pixel may match by chance: back to the start of a pixel.
        const size_t kept = same - same % full.channels;
        const bool restZero = std::all_of(a + kept, a + rowBytes, [](BYTE v) { return v == 0; });
        if (state == 0 && same == rowBytes)
            continue;
        ASSERT_TRUE(restZero) << "row " << y << " holds bytes the file did not give";
        state = 1;
    }
}

TEST(BmpCases, CutFilesKeepTheirUnreadRowsWithoutAnError)
{
    TempFolder folder;
    for (const MadeFile &file : MakeFiles(folder)) {
        SCOPED_TRACE(file.name);
        const Picture full = FullDecode(file.bytes);
        const size_t data = file.bytes[10] | (file.bytes[11] << 8);
        const size_t pixelBytes = file.bytes.size() - data;
        for (const size_t keep : {size_t{0}, size_t{1}, pixelBytes / 3, pixelBytes / 2 + 1, pixelBytes - 1}) {
            SCOPED_TRACE("pixel bytes kept: " + std::to_string(keep));
            const Bytes cutFile(file.bytes.begin(), file.bytes.begin() + static_cast<long>(data + keep));
            CImgInfo info;
            Layers layers;
            LoadAll(cutFile, &info, &layers);
            ASSERT_EQ(layers.count, 1);
            const Picture cut = PixelsOf(layers[0]->m_image);
            ExpectCutRows(cut, full);
            // The same rows through the row buffer (a crop): no pixel of an
            // earlier row shows where the cut row gave none.
            CSize size(36, 23);
            CRect crop(1, 0, 36, 23);
            LoadAll(cutFile, &info, &layers, &size, &crop);
            ASSERT_EQ(layers.count, 1);
            EXPECT_EQ(PixelsOf(layers[0]->m_image), NearestOracle(cut, crop, 35, 23));
        }
    }
}

TEST(BmpCases, RowsOfSeveralGibibytesAreOutOfMemoryNotAnOverrun)
{
    // 0x55555556 pixels of 3 bytes: 2 bytes when reckoned in 32 bits.
    BmpRecipe wide = Recipe(0x55555556, 1, 24, {});
    const Bytes file = MakeBmp(wide);
    const pixread_test::Error outOfMemory = MakeError(IDS_ERR_OUT_OF_MEMORY, 38001, 76, 11);
    CImgData preview;
    EXPECT_EQ(Describe(TryPreview(file, &preview, CSize(160, 120))), Describe(outOfMemory));
    EXPECT_EQ(preview.m_bits, nullptr);
    CSize size(100, 1);
    CImgInfo info;
    Layers layers;
    EXPECT_EQ(Describe(TryLoad(file, &info, &layers, &size)), Describe(outOfMemory));
    // A width that fits but reaches past the data: its rows are short reads.
    BmpRecipe far = Recipe(200000, 1, 24, {1, 2, 3});
    CSize narrow(10, 1);
    LoadAll(MakeBmp(far), &info, &layers, &narrow);
    ASSERT_EQ(layers.count, 1);
    EXPECT_EQ(PixelsOf(layers[0]->m_image).pixels[0], 3) << "the one pixel the file gave";
}

TEST(BmpCases, ARowBufferThatCannotBeHeldIsOutOfMemory)
{
    const Bytes file = MakeBmp(Recipe(3, 2, 24, PaddedRows({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}})));
    pixread::test::FailNextAllocationAt({ERRMOD_BMP_DECODER, 76, 11});
    CImgData preview;
    EXPECT_EQ(Describe(TryPreview(file, &preview, CSize(2, 2))), Describe(MakeError(IDS_ERR_OUT_OF_MEMORY, 38001, 76, 11)));
    EXPECT_EQ(preview.m_bits, nullptr);
}

} // namespace
