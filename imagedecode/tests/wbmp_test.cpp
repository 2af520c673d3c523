// The WBMP decoder: against netpbm's pbmtowbmp and wbmptopbm, and on
// hand-made files for its header integers, size check, crops and scales.
#include <gtest/gtest.h>

#include <string>

#include "imagedecode/decode_error.h"
#include "imagedecode/tests/test_support.h"
#include "imagedecode/wbmp_decoder.h"

namespace {

using pixread_test::Bytes;
using pixread_test::Caught;
using pixread_test::Describe;
using pixread_test::Layers;
using pixread_test::LoadAll;
using pixread_test::MakeError;
using pixread_test::MemorySource;
using pixread_test::Netpbm;
using pixread_test::Picture;
using pixread_test::PixelsOf;
using pixread_test::ReadFile;
using pixread_test::ReadNetpbm;
using pixread_test::Shell;
using pixread_test::TempFolder;
using pixread_test::TryInfo;
using pixread_test::TryLoad;

// The returned picture holds its own pixels, so it outlives the layers, which are deleted when
// this function ends.
Picture Decode(const Bytes &file, CSize *size = nullptr, CRect *crop = nullptr)
{
    CImgInfo info;
    Layers layers;
    LoadAll(file, &info, &layers, size, crop);
    // Any layer count other than 1 gives an empty picture, which fails the caller's comparison
    // instead of indexing a layer that is not there.
    return layers.count == 1 ? PixelsOf(layers[0]->m_image) : Picture{};
}

TEST(Wbmp, DecodesWhatPbmtowbmpWritesAsWbmptopbmReadsIt)
{
    TempFolder folder;
    const std::pair<const char *, std::string> pictures[] = {
        {"text", "pbmtext -builtin fixed 'Wbmp 17'"},
        {"a grey checkerboard of odd width", "pbmmake -gray 37 5"},
        {"a width of 200 (two-byte integer)", "pbmmake -gray 200 3"},
        {"one pixel", "pbmmake -black 1 1"},
    };
    for (const auto &[name, make] : pictures) {
        SCOPED_TRACE(name);
        // Every round overwrites the same file, so the reference and the bytes are both read
        // before the next round begins.
        const std::string wbmp = folder.Path("picture.wbmp");
        Shell(make + " | pbmtowbmp > " + wbmp);
        const std::string pbm = Shell("wbmptopbm " + wbmp);
        const Netpbm reference = ReadNetpbm(Bytes(pbm.begin(), pbm.end()));
        const Bytes file = ReadFile(wbmp);
        IMGINFO info;
        // An error here ends the test at once, since the checks below read info.
        ASSERT_FALSE(TryInfo(file, &info));
        EXPECT_EQ(info.format, FILETYPE_WBMP);
        EXPECT_EQ(info.size, CSize(reference.width, reference.height));
        EXPECT_EQ(info.bitsPerPixel, 8);
        EXPECT_EQ(info.palette.count, 2);
        EXPECT_EQ(info.palette.entries[1].peRed, 255);
        const Picture ours = Decode(file);
        // The sizes are asserted first because the loop below indexes the reference samples by our
        // own pixel count.
        ASSERT_EQ(ours.width, reference.width);
        ASSERT_EQ(ours.height, reference.height);
        // A set bit is white (1) here and black (1) in PBM.
        for (size_t i = 0; i < ours.pixels.size(); ++i)
            ASSERT_EQ(ours.pixels[i], 1 - reference.samples[i]) << "pixel " << i;
    }
}

TEST(Wbmp, HandMadeFiles)
{
    // Four header bytes, then two bytes a row: 0xFF 0x00 is eight white and eight black pixels,
    // and 0x0F 0xF0 has its eight white ones in the middle.
    const Bytes sixteenByTwo = {0x00, 0x00, 0x10, 0x02, 0xFF, 0x00, 0x0F, 0xF0};
    EXPECT_EQ(Decode(sixteenByTwo), (Picture{16, 2, 1, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}}));

    // 0x81 0x48 reads as 1 * 128 + 72 = 200, and a row of 200 pixels fills 25 bytes.
    Bytes wide200 = {0x00, 0x00, 0x81, 0x48, 0x01};
    wide200.resize(wide200.size() + 25, 0xAA);
    // Three groups this time: 1 * 16384 + 28 * 128 + 32 = 20000, so the row takes 2500 bytes.
    Bytes wide20000 = {0x00, 0x00, 0x81, 0x9C, 0x20, 0x01};
    wide20000.resize(wide20000.size() + 2500, 0x0F);
    for (const auto &[file, width] : {std::pair{wide200, 200}, std::pair{wide20000, 20000}}) {
        IMGINFO info;
        ASSERT_FALSE(TryInfo(file, &info));
        EXPECT_EQ(info.size, CSize(width, 1));
    }
    // Each data byte is 0x0F, so pixels 0 to 3 are black and 4 to 7 white; the pair checked sits
    // on that change and would show a reversed bit order.
    const Picture row = Decode(wide20000);
    EXPECT_EQ(row.pixels[3], 0);
    EXPECT_EQ(row.pixels[4], 1);
}

TEST(Wbmp, RefusedHeaders)
{
    // Only the step differs between these refusals, so it tells which header check stopped the
    // file.
    const auto bad = [](DWORD step) { return MakeError(IDS_ERR_BAD_IMAGE_DATA, 38019, 1, step); };
    // The wrapping file is 8 header bytes and no rows: its 2^32 row bytes would count as 0 in 32
    // bits, and 8 + 0 would match its length. The width after it is 8 * 2^28 = 2^31.
    const struct {
        const char *name;
        Bytes file;
        pixread_test::Error error;
    } rows[] = {
        {"one byte too many", {0x00, 0x00, 0x10, 0x02, 0xFF, 0x00, 0x0F, 0xF0, 0x00}, bad(198)},
        {"one byte too few", {0x00, 0x00, 0x10, 0x02, 0xFF, 0x00, 0x0F}, bad(198)},
        // 524288 x 65536 rows of 65536 bytes: in 32 bits they wrap to nothing.
        {"a size that wraps 32 bits", {0x00, 0x00, 0xA0, 0x80, 0x00, 0x84, 0x80, 0x00}, bad(198)},
        {"a width above 2^31 - 1", {0x00, 0x00, 0x88, 0x80, 0x80, 0x80, 0x00, 0x01}, bad(198)},
        {"width 0", {0x00, 0x00, 0x00, 0x01}, bad(193)},
        {"height 0", {0x00, 0x00, 0x01, 0x00}, bad(193)},
        {"a cut header: the missing sizes count as 0", {0x00, 0x00, 0x01}, bad(193)},
        // Detection lets neither through: only the decoder itself sees them.
        {"a fixed header with bit 0x01", {0x00, 0x01, 0x01, 0x01, 0x00}, bad(187)},
        {"a fixed header of two bytes", {0x00, 0x81, 0x00, 0x01, 0x01, 0x00}, bad(187)},
        {"type 1", {0x01, 0x00, 0x01, 0x01, 0x00}, bad(183)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MemorySource source(row.file);
        CWbmpDecoder2 decoder;
        CImgInfo info;
        CImgLayer **layers = nullptr;
        // Describe takes the empty result too, so a row that raises nothing fails with readable
        // text.
        EXPECT_EQ(Describe(Caught([&] { decoder.LoadImages(&source, &info, &layers, 100); })), Describe(row.error));
    }
}

TEST(Wbmp, CropsAndScales)
{
    // 17 x 2: row 0 alternates from white, row 1 is its opposite.
    Bytes file = {0x00, 0x00, 0x11, 0x02, 0xAA, 0xAA, 0x80, 0x55, 0x55, 0x00};
    CSize full(17, 2);
    // The right and bottom edges are exclusive: 11 - 3 = 8 columns. They run from bit 3 of the
    // first byte to bit 2 of the second, so each row is read across a byte boundary.
    CRect crop(3, 0, 11, 2);
    EXPECT_EQ(Decode(file, &full, &crop),
              (Picture{8, 2, 1, {0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0}})) << "bits 3 to 10 of each row";

    // 0xA8 is 10101000: five pixels and three padding bits. Output rows 0 to 3 all map to source
    // row y * 1 / 4 = 0, which exercises the copying of a repeated row.
    const Bytes oneRow = {0x00, 0x00, 0x05, 0x01, 0xA8};
    CSize four(5, 4);
    EXPECT_EQ(Decode(oneRow, &four), (Picture{5, 4, 1, {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1}}))
        << "four copies of the one row";

    // Source columns 0, 1, 3, 5, 7, 9, 11, 13 and 15 are taken; only column 0 is even, so only the
    // first pixel is white.
    CSize half(9, 1);
    EXPECT_EQ(Decode(file, &half), (Picture{9, 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0}})) << "columns x * 17 / 9 of row 0";
}

TEST(Wbmp, MapsThatCannotBeHeldAreOutOfMemory)
{
    // The file itself is valid, so the error expected below can come only from the allocation made
    // to fail.
    const Bytes file = {0x00, 0x00, 0x10, 0x02, 0xFF, 0x00, 0x0F, 0xF0};
    for (const DWORD step : {221u, 227u, 233u}) {
        SCOPED_TRACE(step);
        // This must be set before the decode; a step that no allocation uses would let the decode
        // succeed and fail the comparison.
        pixread::test::FailNextAllocationAt({ERRMOD_WBMP_DECODER, 1, step});
        CImgInfo info;
        Layers layers;
        EXPECT_EQ(Describe(TryLoad(file, &info, &layers)), Describe(MakeError(IDS_ERR_OUT_OF_MEMORY, 38019, 1, step)));
    }
}

} // namespace
