// The PNG decoder on files made at test time: early stops and extra data,
// cut files, 16-bit keys and backgrounds, buffers that cannot be held,
// resolutions and palette transparency.
#include <gtest/gtest.h>

#include <string>

#include "imagedecode/decode_error.h"
#include "imagedecode/tests/png_writer.h"

namespace {

using pixread_test::Bytes;
using pixread_test::CapturedStderr;
using pixread_test::Deflate;
using pixread_test::Describe;
using pixread_test::Ihdr;
using pixread_test::Layers;
using pixread_test::LoadAll;
using pixread_test::MakeError;
using pixread_test::NearestOracle;
using pixread_test::Picture;
using pixread_test::PixelsOf;
using pixread_test::PngOfChunks;
using pixread_test::PngRecipe;
using pixread_test::TryInfo;
using pixread_test::TryLoad;
using pixread_test::TryPreview;
using pixread_test::WritePng;

// width x height of blue, green, red from a pattern (or with alpha).
PngRecipe Pattern(int width, int height, int type = PNG_COLOR_TYPE_RGB, bool interlaced = false)
{
    PngRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.type = type;
    recipe.interlaced = interlaced;
    // Types other than grey and RGBA count as three channels, so a palette picture cannot be made
    // here; the palette test fills in its own recipe.
    const int channels = type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : type == PNG_COLOR_TYPE_GRAY ? 1 : 3;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        // Values wrap to a byte: x = 39, y = 29, c = 2 sums to 759 and is stored as 247. The
        // product term keeps rows from being plain shifted copies of each other.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                row.push_back(static_cast<BYTE>(x * 7 + y * 13 + c * 50 + (x * y) % 11));
        recipe.rows.push_back(row);
    }
    return recipe;
}

Picture Full(const Bytes &file)
{
    CImgInfo info;
    Layers layers;
    LoadAll(file, &info, &layers);
    // An empty Picture stands for any layer count but one, which keeps layers[0] from being read
    // when it may not exist.
    return layers.count == 1 ? PixelsOf(layers[0]->m_image) : Picture{};
}

TEST(PngCases, CropsAndShrinksEndQuietlyBeforeTheLastRow)
{
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
        const Bytes file = WritePng(Pattern(64, 48, PNG_COLOR_TYPE_RGB, interlaced));
        const Picture full = Full(file);
        // The crops end at rows 7, 19 and 29 of 48, so the decoder can stop with image data still
        // unread. The second load shrinks the whole picture by 4, and the last enlarges its crop
        // by 2.
        const struct {
            CSize size;
            CRect crop;
        } loads[] = {{CSize(64, 48), CRect(0, 0, 8, 8)}, {CSize(16, 12), CRect(0, 0, 64, 48)},
                     {CSize(64, 48), CRect(10, 5, 30, 20)}, {CSize(128, 96), CRect(3, 3, 9, 30)}};
        for (const auto &load : loads) {
            CSize size = load.size;
            CRect crop = load.crop;
            CImgInfo info;
            Layers layers;
            std::optional<pixread_test::Error> error;
            // libpng's default handlers print warnings and errors to stderr, so an empty capture
            // shows that stopping early raised none there.
            const std::string said = CapturedStderr([&] { error = TryLoad(file, &info, &layers, &size, &crop); });
            ASSERT_FALSE(error) << Describe(error);
            EXPECT_EQ(said, "");
            const Picture part = PixelsOf(layers[0]->m_image);
            // The oracle picks pixels from the full decode at the size the load produced, so what
            // is compared is which source pixel each output pixel takes.
            EXPECT_EQ(part, NearestOracle(full, crop, part.width, part.height));
        }
    }
}

// Raw rows of a 4 x 2 grey picture (filter byte 0), and one more row of
// data than the picture holds.
Bytes GreyRows(int rows)
{
    // Each row is the filter byte and four samples starting at 10 * y. Three rows make 15 bytes,
    // where a 4 x 2 picture needs 10.
    Bytes raw;
    for (int y = 0; y < rows; ++y) {
        raw.push_back(0);
        for (int x = 0; x < 4; ++x)
            raw.push_back(static_cast<BYTE>(10 * y + x));
    }
    return raw;
}

TEST(PngCases, ExtraDataAfterTheLastRowStillGivesThePicture)
{
    // The chunks are put together by hand because the header has to say two rows while the data
    // holds three. The samples 20 to 23 of the third row must not show up in the result.
    const Bytes file = PngOfChunks({{"IHDR", Ihdr(4, 2, 8, PNG_COLOR_TYPE_GRAY, false)},
                                    {"IDAT", Deflate(GreyRows(3))},
                                    {"IEND", {}}});
    CImgInfo info;
    Layers layers;
    std::optional<pixread_test::Error> error;
    const std::string said = CapturedStderr([&] { error = TryLoad(file, &info, &layers); });
    ASSERT_FALSE(error) << Describe(error);
    EXPECT_EQ(said, "");
    EXPECT_EQ(PixelsOf(layers[0]->m_image), (Picture{4, 2, 1, {0, 1, 2, 3, 10, 11, 12, 13}}));
}

TEST(PngCases, EveryCutIsDamage)
{
    const Bytes file = WritePng(Pattern(40, 30));
    // Keeps the fixed cuts inside the file and below its half, so that no two cuts are the same.
    ASSERT_GT(file.size(), 200u);
    // 8 keeps just the signature and 33 ends right after IHDR. The last two lose the 12-byte IEND
    // chunk, or only its final byte: the image data is complete, yet the load must still fail.
    const size_t cuts[] = {8, 12, 20, 33, 41, 60, file.size() / 2, file.size() - 20, file.size() - 12, file.size() - 1};
    for (const size_t cut : cuts) {
        SCOPED_TRACE("bytes kept: " + std::to_string(cut));
        const Bytes cutFile(file.begin(), file.begin() + static_cast<long>(cut));
        CImgInfo info;
        Layers layers;
        std::optional<pixread_test::Error> error;
        const std::string said = CapturedStderr([&] { error = TryLoad(cutFile, &info, &layers); });
        EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_BAD_IMAGE_DATA, 38008, 42, 53)));
        // A failed load must hand out no layers, even when rows were decoded before the data ran
        // out.
        EXPECT_EQ(layers.Array(), nullptr);
        EXPECT_EQ(said, "");
    }
}

TEST(PngCases, SixteenBitKeysAndBackgroundsByTheirHighByte)
{
    // Colour: a pixel equal to the key in all 16 bits, and one that is not.
    PngRecipe colour;
    // Samples are stored high byte first, so the first pixel is 12AB, 34CD, 56EF, the same as the
    // key. The high bytes 12, 34, 56 with red lowest give the expected 0x563412, and the
    // background becomes 0xBC9A78 in the same way.
    colour.width = 2;
    colour.height = 1;
    colour.depth = 16;
    colour.type = PNG_COLOR_TYPE_RGB;
    colour.rows = {{0x12, 0xAB, 0x34, 0xCD, 0x56, 0xEF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}};
    colour.key = png_color_16{0, 0x12AB, 0x34CD, 0x56EF, 0};
    colour.background = png_color_16{0, 0x7890, 0x9A01, 0xBC23, 0};
    // Grey: the key's high byte is a palette index, the whole sample is not.
    PngRecipe grey;
    // The first sample, AB01, equals the key, whose high byte AB is the expected transparent
    // index. A bKGD is written too, yet the expected background is -1.
    grey.width = 2;
    grey.height = 1;
    grey.depth = 16;
    grey.type = PNG_COLOR_TYPE_GRAY;
    grey.rows = {{0xAB, 0x01, 0x10, 0x20}};
    grey.key = png_color_16{0, 0, 0, 0, 0xAB01};
    grey.background = png_color_16{0, 0, 0, 0, 0x4455};
    // Colour with alpha: the background only.
    PngRecipe alpha;
    alpha.width = 1;
    alpha.height = 1;
    alpha.depth = 16;
    alpha.type = PNG_COLOR_TYPE_RGB_ALPHA;
    alpha.rows = {{1, 2, 3, 4, 5, 6, 7, 8}};
    // Taking the high byte, not rounding or using the low one, turns FF00, 00FF, 8081 into FF, 00,
    // 80, hence 0x8000FF.
    alpha.background = png_color_16{0, 0xFF00, 0x00FF, 0x8081, 0};
    const struct {
        const char *name;
        PngRecipe recipe;
        int background;
        int transparent;
    } rows[] = {
        {"RGB 16", colour, 0xBC9A78, 0x563412},
        {"grey 16", grey, -1, 0xAB},
        {"RGBA 16", alpha, 0x8000FF, 0xFFFFFF},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes file = WritePng(row.recipe);
        IMGINFO info;
        // The background is checked on the info call, the transparent value on the decoded layer,
        // so both ways into the decoder are covered.
        ASSERT_FALSE(TryInfo(file, &info));
        EXPECT_EQ(info.background, row.background);
        CImgInfo imgInfo;
        Layers layers;
        LoadAll(file, &imgInfo, &layers);
        ASSERT_EQ(layers.count, 1);
        const CImgData &image = layers[0]->m_image;
        EXPECT_EQ(image.m_transparent, row.transparent);
    }
    // The keyed pixels decode to the key.
    CImgInfo info;
    Layers layers;
    LoadAll(WritePng(colour), &info, &layers);
    const BYTE *pixel = layers[0]->m_image.m_bits;
    // Pixels lie in memory blue first, while RGB() wants red first and puts it in the lowest byte,
    // so the indices run backwards.
    EXPECT_EQ(static_cast<int>(RGB(pixel[2], pixel[1], pixel[0])), layers[0]->m_image.m_transparent);
    LoadAll(WritePng(grey), &info, &layers);
    EXPECT_EQ(layers[0]->m_image.m_bits[0], layers[0]->m_image.m_transparent);
}

TEST(PngCases, BuffersThatCannotBeHeldAreOutOfMemory)
{
    const struct {
        const char *name;
        bool interlaced;
        DWORD step;
    } rows[] = {{"the row buffer", false, 299}, {"the row buffer of an interlaced file", true, 299},
                {"the whole picture of an interlaced file", true, 305}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes file = WritePng(Pattern(20, 10, PNG_COLOR_TYPE_RGB, row.interlaced));
        // Armed after WritePng and right before the load it is meant for. The expected error
        // repeats the same 176 and step, so a failure at another allocation would not match.
        pixread::test::FailNextAllocationAt({ERRMOD_PNG_DECODER, 176, row.step});
        CImgInfo info;
        Layers layers;
        EXPECT_EQ(Describe(TryLoad(file, &info, &layers)), Describe(MakeError(IDS_ERR_OUT_OF_MEMORY, 38008, 176, row.step)))
            << "not a blank picture";
        EXPECT_EQ(layers.Array(), nullptr);
    }
    // A million by a million, interlaced: the whole picture cannot be held.
    Bytes raw(1 + 3 * 1000, 0);
    const Bytes huge = PngOfChunks({{"IHDR", Ihdr(1000000, 1000000, 8, PNG_COLOR_TYPE_RGB, true)},
                                    {"IDAT", Deflate(raw)},
                                    {"IEND", {}}});
    CImgData preview;
    // Even a 16x16 preview has to hold the whole picture when the file is interlaced, because its
    // rows are only complete after the last pass.
    EXPECT_EQ(Describe(TryPreview(huge, &preview, CSize(16, 16))),
              Describe(MakeError(IDS_ERR_OUT_OF_MEMORY, 38008, 176, 305)));
    EXPECT_EQ(preview.m_bits, nullptr);
}

TEST(PngCases, ResolutionsBackgroundsAndPaletteTransparency)
{
    PngRecipe metres = Pattern(2, 2);
    // Pixels per metre times 0.0254 give dots per inch: 3780 becomes 96.01 and 2835 becomes 72.01,
    // reported as 96 and 72. Without a known unit, or with either value 0, both come back as -1.
    metres.perUnit = {{3780, 2835}};
    PngRecipe unknown = Pattern(2, 2);
    unknown.perUnit = {{3780, 2835}};
    unknown.unit = PNG_RESOLUTION_UNKNOWN;
    PngRecipe oneZero = Pattern(2, 2);
    oneZero.perUnit = {{3780, 0}};
    const struct {
        const char *name;
        PngRecipe recipe;
        int x, y;
    } resolutions[] = {
        {"pHYs in metres", metres, 96, 72},
        {"pHYs in an unknown unit", unknown, -1, -1},
        {"pHYs with one value 0", oneZero, -1, -1},
        {"no pHYs", Pattern(2, 2), -1, -1},
    };
    for (const auto &row : resolutions) {
        SCOPED_TRACE(row.name);
        IMGINFO info;
        ASSERT_FALSE(TryInfo(WritePng(row.recipe), &info));
        EXPECT_EQ(info.xResolution, row.x);
        EXPECT_EQ(info.yResolution, row.y);
        EXPECT_EQ(info.background, 0) << "without bKGD the background stays 0";
    }

    PngRecipe palette;
    palette.width = 4;
    palette.height = 1;
    palette.type = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    palette.rows = {{0, 1, 2, 3}};
    // For a palette picture the first field is an index. Entry 2 is 70, 80, 90, or 46, 50, 5A in
    // hex, which with red lowest is 0x5A5046.
    palette.background = png_color_16{2, 0, 0, 0, 0};
    const struct {
        const char *name;
        std::vector<BYTE> alphas;
        int transparent;
    } palettes[] = {
        {"the first clear entry", {255, 0, 128, 0}, 1},
        {"no clear entry", {255, 200}, -1},
        {"no tRNS", {}, -1},
    };
    for (const auto &row : palettes) {
        SCOPED_TRACE(row.name);
        PngRecipe recipe = palette;
        recipe.paletteAlpha = row.alphas;
        const Bytes file = WritePng(recipe);
        IMGINFO info;
        ASSERT_FALSE(TryInfo(file, &info));
        EXPECT_EQ(info.background, 0x5A5046) << "bKGD names entry 2";
        EXPECT_EQ(info.palette.count, 4);
        CImgInfo imgInfo;
        Layers layers;
        LoadAll(file, &imgInfo, &layers);
        ASSERT_EQ(layers.count, 1);
        EXPECT_EQ(layers[0]->m_image.m_transparent, row.transparent);
        // The pixels stay palette indices, one byte each, and are not expanded to colours; the
        // colours are found through m_palette.
        EXPECT_EQ(PixelsOf(layers[0]->m_image), (Picture{4, 1, 1, {0, 1, 2, 3}}));
        EXPECT_EQ(layers[0]->m_image.m_palette->entries[3].peBlue, 120);
    }
}

} // namespace
