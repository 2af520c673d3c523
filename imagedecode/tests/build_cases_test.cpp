// One table of cases for both builds of the engine: this file is compiled
// into Pixread's tests and into the camera program's build's tests, each
// reading the files from memory through its own source class. The builds
// differ only in the rows that say so.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imagedecode/tests/bmp_writer.h"
#include "imagedecode/tests/gif_writer.h"
#include "imagedecode/tests/test_support.h"

namespace {

using pixread_test::BmpRecipe;
using pixread_test::Bytes;
using pixread_test::Describe;
using pixread_test::Error;
using pixread_test::Layers;
using pixread_test::MakeError;
using pixread_test::Picture;
using pixread_test::PixelsOf;
using pixread_test::ReadFile;
using pixread_test::ReadNetpbm;
using pixread_test::Shell;
using pixread_test::TempFolder;
using pixread_test::TryLoad;

#if defined(PIXREAD_CAMERA_BUILD)
// The macro only picks the column that the loop compares with; both columns are compiled in either
// build.
constexpr bool kCameraBuild = true;
#else
constexpr bool kCameraBuild = false;
#endif

// What a load gives: an error, or layers that check accepts.
struct Outcome {
    // When set, the load must fail with this error; when empty, any error fails the case.
    std::optional<Error> error;
    std::function<void(const Layers &)> check;
};

Outcome Fails(const Error &error) { return Outcome{error, {}}; }
// The closure keeps its own copy of the pictures, because it runs long after the caller's list is
// gone. Layers must match in number and order, and each in size, depth and every pixel.
Outcome Gives(std::vector<Picture> pictures)
{
    // ASSERT_EQ returns from this lambda alone, which is enough to keep the loop from indexing
    // pictures past its end.
    return Outcome{std::nullopt, [pictures](const Layers &layers) {
                       ASSERT_EQ(layers.count, static_cast<int>(pictures.size()));
                       for (int i = 0; i < layers.count; ++i)
                           EXPECT_EQ(PixelsOf(layers[i]->m_image), pictures[i]) << "layer " << i;
                   }};
}

struct CaseRow {
    std::string name;
    Bytes file;
    Outcome library;
    Outcome camera;      // where it differs: the camera program's build
    bool differs = false;
    // Set only for a load that asks for scaling; without it the loop passes a null size pointer.
    std::optional<CSize> size;   // of the whole image; own size when none
};

CaseRow Same(std::string name, Bytes file, Outcome outcome)
{
    return CaseRow{std::move(name), std::move(file), outcome, outcome, false, std::nullopt};
}

CaseRow Differs(std::string name, Bytes file, Outcome library, Outcome camera)
{
    return CaseRow{std::move(name), std::move(file), std::move(library), std::move(camera), true, std::nullopt};
}

Bytes TwoFrameGif(bool trailer)
{
    pixread_test::GifFile file;
    file.width = 3;
    file.height = 2;
    file.globalBits = 2;
    file.globalPalette = pixread_test::RampPalette(4);
    pixread_test::GifFrame frame;
    frame.width = 3;
    frame.height = 2;
    frame.indices = {0, 1, 2, 3, 2, 1};
    frame.lzw = {.minCodeSize = 2};
    pixread_test::GifFrame second = frame;
    // Pixels unlike the first frame's, so layers that are swapped or repeated do not pass.
    second.indices = {3, 3, 3, 0, 0, 0};
    file.frames = {frame, second};
    file.trailer = trailer;
    return pixread_test::BuildGif(file);
}

// A 40 x 30 GIF of one frame in sub-blocks of 16 bytes, for cutting.
Bytes LongGif()
{
    pixread_test::GifFile file;
    file.width = 40;
    file.height = 30;
    file.globalBits = 8;
    file.globalPalette = pixread_test::RampPalette(256);
    pixread_test::GifFrame frame;
    frame.width = 40;
    frame.height = 30;
    // The values stay within 0 to 250, inside the 256-entry palette, and 251 pixels in a row are
    // all different because 37 and 251 share no factor.
    for (int i = 0; i < 40 * 30; ++i)
        frame.indices.push_back(static_cast<BYTE>((i * 37) % 251));
    // The frame's data is put together by hand: the minimum code size of 8 comes first, as GIF
    // stores it, and then the LZW codes cut into small sub-blocks.
    frame.data = Bytes{8};
    const Bytes packed = pixread_test::SubBlocks(pixread_test::EncodeLzw(frame.indices, {}), 16);
    frame.data->insert(frame.data->end(), packed.begin(), packed.end());
    file.frames = {frame};
    return pixread_test::BuildGif(file);
}

// The expected JPEG pixels come from the djpeg tool, so the engine has to agree with it byte for
// byte.
Picture DjpegOf(const std::string &path)
{
    const std::string ppm = Shell("djpeg -ppm " + path);
    const pixread_test::Netpbm netpbm = ReadNetpbm(Bytes(ppm.begin(), ppm.end()));
    Picture picture{netpbm.width, netpbm.height, netpbm.depth, {}};
    for (int v : netpbm.samples)
        picture.pixels.push_back(static_cast<BYTE>(v));
    return picture;
}

TEST(BothBuilds, OneCaseTable)
{
    TempFolder folder;
    // The fixed seed makes the picture repeatable. Its width of 48 is relied on below, where a
    // decoded row is taken as 48 * 3 bytes.
    Shell("convert -seed 3 -size 48x96 plasma:fractal " + folder.Path("in.ppm"));
    Shell("cjpeg -outfile " + folder.Path("photo.jpg") + " " + folder.Path("in.ppm"));
    const Bytes jpeg = ReadFile(folder.Path("photo.jpg"));
    const Picture jpegPixels = DjpegOf(folder.Path("photo.jpg"));
    // A comment segment at the start puts PICT's opcode bytes at 522.
    Bytes pictJpeg = {0xFF, 0xD8, 0xFF, 0xFE, 0x02, 0x40};
    // The segment length 0x0240 is 576 and counts its own two bytes, so the comment ends at 4 +
    // 576 = 580. Offsets 522 to 525 thus lie in comment text, and the file stays a valid JPEG.
    pictJpeg.resize(4 + 0x240, ' ');
    pictJpeg[522] = 0x00;
    pictJpeg[523] = 0x11;
    pictJpeg[524] = 0x02;
    pictJpeg[525] = 0xFF;
    // The copy starts after the photo's own two-byte start marker, since one was already written
    // at the front.
    pictJpeg.insert(pictJpeg.end(), jpeg.begin() + 2, jpeg.end());

    const Bytes bmp = pixread_test::MakeBmp([] {
        BmpRecipe recipe;
        recipe.width = 3;
        recipe.height = 2;
        recipe.pixels = pixread_test::PaddedRows({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
        return recipe;
    }());
    // The file holds blue, green, red with the bottom row first, so its second row comes out on
    // top and 10, 11, 12 reads as 12, 11, 10.
    const Picture bmpPixels{3, 2, 3, {12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7}};
    const Bytes rle = pixread_test::MakeBmp([] {
        BmpRecipe recipe;
        recipe.width = 3;
        recipe.height = 3;
        recipe.bits = 8;
        recipe.compression = 1;
        recipe.palette.resize(256);
        // 3, 5 fills the bottom row with 5s and 0, 0 ends it; 1, 4 writes a single 4 in the middle
        // row. After the delta 0, 2, 9, 9 the pair 2, 7 is expected at the start of the top row,
        // and 0, 1 ends the bitmap. Pixels never written are expected to be 0.
        recipe.pixels = {3, 5, 0, 0, 1, 4, 0, 2, 9, 9, 2, 7, 0, 1};
        return recipe;
    }());
    // Two zero bytes, width 16, height 2, then two bytes a row with the high bit leftmost: 0x0F,
    // 0xF0 gives four 0s, eight 1s and four 0s.
    const Bytes wbmp = {0x00, 0x00, 0x10, 0x02, 0xFF, 0x00, 0x0F, 0xF0};
    const Picture wbmpPixels{16, 2, 1, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}};
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1,
                       0,    0,   0,   1,   8,    0,    0,    0,    0, 0x3A, 0x7E, 0x9B, 0x55};
    Bytes cutBmp = pixread_test::MakeBmp([] {
        BmpRecipe recipe;
        recipe.width = 3;
        recipe.height = 2;
        // The header says two rows but only the bottom one is supplied. Pixread is expected to
        // give it with a zero row above; the camera program's build is expected to fail.
        recipe.pixels = pixread_test::PaddedRows({{1, 2, 3, 4, 5, 6, 7, 8, 9}});
        return recipe;
    }());
    const Bytes longGif = LongGif();
    const Bytes cutGif(longGif.begin(), longGif.begin() + static_cast<long>(longGif.size() / 2));
    // cjpeg writes a sequential file by default, so its rows decode from the top down: two thirds
    // of the bytes cover the first row but not the last.
    const Bytes cutJpeg(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 2 / 3));

    std::vector<CaseRow> rows = {
        Same("BMP, 24 bits", bmp, Gives({bmpPixels})),
        Same("BMP, RLE8 with a delta and the end of the bitmap", rle,
             Gives({Picture{3, 3, 1, {7, 7, 0, 4, 0, 0, 5, 5, 5}}})),
        Same("GIF, two frames", TwoFrameGif(true),
             Gives({Picture{3, 2, 1, {0, 1, 2, 3, 2, 1}}, Picture{3, 2, 1, {3, 3, 3, 0, 0, 0}}})),
        Same("GIF without its trailer: the scan stops at the end of the data", TwoFrameGif(false),
             Gives({Picture{3, 2, 1, {0, 1, 2, 3, 2, 1}}, Picture{3, 2, 1, {3, 3, 3, 0, 0, 0}}})),
        Same("WBMP", wbmp, Gives({wbmpPixels})),
        Same("JPEG", jpeg, Gives({jpegPixels})),
        Same("a JPEG cut in its scan gives the rows decoded so far", cutJpeg,
             Outcome{std::nullopt,
                     [&](const Layers &layers) {
                         const Picture part = PixelsOf(layers[0]->m_image);
                         const size_t row = 48 * 3;
                         EXPECT_TRUE(std::equal(part.pixels.begin(), part.pixels.begin() + row, jpegPixels.pixels.begin()))
                             << "the first row decoded";
                         EXPECT_TRUE(std::all_of(part.pixels.end() - row, part.pixels.end(), [](BYTE b) { return b == 0; }))
                             << "the last row not reached";
                     }}),
        Same("an unknown type", {'?', '?', '?', '?'}, Fails(MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101))),
        Same("an empty file", {}, Fails(MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101))),
        Differs("PNG: the camera program's build has no PNG decoder", png,
                Fails(MakeError(IDS_ERR_BAD_IMAGE_DATA, 38008, 42, 53)),   // the file ends after IHDR
                Fails(MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101))),
        Differs("JPEG with PICT's bytes at 522: type 2 here, 7 there", pictJpeg, Gives({jpegPixels}),
                Fails(MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101))),
        Differs("WBMP one byte short", Bytes(wbmp.begin(), wbmp.end() - 1),
                Fails(MakeError(IDS_ERR_BAD_IMAGE_DATA, 38019, 1, 198)),
                Fails(MakeError(IDS_ERR_BAD_IMAGE_DATA, 38019, 1, 190))),
        Differs("BMP with its pixel data cut short", cutBmp,
                Gives({Picture{3, 2, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7}}}),
                Fails(MakeError(IDS_ERR_END_OF_DATA))),
        Differs("GIF with its pixel data cut short", cutGif,
                Outcome{std::nullopt, [](const Layers &layers) { ASSERT_EQ(layers.count, 1); }},
                Fails(MakeError(IDS_ERR_END_OF_DATA))),
    };
    // Rows too wide to hold, scaled: each build's out-of-memory error.
    CaseRow wide = Differs("BMP rows of several GiB", pixread_test::MakeBmp([] {
                               BmpRecipe recipe;
                               // At 3 bytes a pixel the row takes 0x100000002 bytes, which would
                               // wrap to 2 in 32 bits. The error expected below shows that the
                               // size is not taken for a small one.
                               recipe.width = 0x55555556;
                               recipe.height = 1;
                               return recipe;
                           }()),
                           Fails(MakeError(IDS_ERR_OUT_OF_MEMORY, 38001, 76, 11)), Fails(MakeError(IDS_ERR_OUT_OF_MEMORY)));
    wide.size = CSize(100, 1);
    rows.push_back(wide);

    for (const CaseRow &row : rows) {
        SCOPED_TRACE(row.name + (kCameraBuild ? " (camera program's build)" : " (Pixread)"));
        const Outcome &expected = kCameraBuild ? row.camera : row.library;
        CImgInfo info;
        Layers layers;
        // A fresh copy for each row, because the load takes a pointer to a size it could change
        // and the table is const.
        CSize size = row.size.value_or(CSize(0, 0));
        const auto error = TryLoad(row.file, &info, &layers, row.size ? &size : nullptr);
        // Success is compared this way too, so an unexpected error and a missing one both fail,
        // with the error's text in the message.
        EXPECT_EQ(Describe(error), Describe(expected.error));
        if (!error && expected.check)
            expected.check(layers);
    }
}

} // namespace
