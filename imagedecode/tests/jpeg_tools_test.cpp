// JPEG pictures made at test time by ImageMagick, netpbm and cjpeg, decoded
// here and checked against djpeg (byte for byte, with the same scale and DCT
// settings, and through the nearest-neighbour rule for scaled and cropped
// loads) and against ImageMagick's default reading (within 1 per channel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "imagedecode/tests/test_support.h"

namespace {

using namespace pixread_test;

// Encode fills in both placeholders and runs the result through the shell, which the pnmtojpeg row
// needs for its redirection.
struct Variant {
    const char *name;
    std::string command;   // %in is the PPM, %out the JPEG
    // Set by hand to agree with the command, since nothing derives it. Where it is true, the tests
    // skip comparing the fast preview with djpeg.
    bool progressive = false;
};

std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    // The search restarts at the front after each replacement, so all occurrences go. For the loop
    // to end, from must not be empty and to must not contain it: a path with "%in" in it would be
    // expanded forever.
    for (size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, from.size(), to);
    return text;
}

// The encoders and settings every picture size is made with.
const std::vector<Variant> &Variants()
{
    static const std::vector<Variant> variants = {
        {"cjpeg 4:2:0", "cjpeg -quality 85 -sample 2x2 -outfile %out %in"},
        {"cjpeg 4:2:2", "cjpeg -quality 90 -sample 2x1 -outfile %out %in"},
        {"cjpeg 4:4:4", "cjpeg -quality 75 -sample 1x1 -outfile %out %in"},
        {"cjpeg progressive", "cjpeg -progressive -outfile %out %in", true},
        {"cjpeg greyscale", "cjpeg -grayscale -outfile %out %in"},
        {"cjpeg restart intervals", "cjpeg -restart 1 -outfile %out %in"},
        {"netpbm pnmtojpeg", "pnmtojpeg -quiet -quality=80 %in > %out"},
        {"ImageMagick", "convert %in -quality 70 %out"},
        {"ImageMagick progressive greyscale", "convert %in -colorspace Gray -interlace JPEG %out", true},
    };
    return variants;
}

class JpegTools : public testing::Test {
protected:
    // A picture of width x height made by ImageMagick, as PPM.
    std::string Source(int width, int height)
    {
        // The name carries the size, so sources of different sizes stay side by side, while Encode
        // and Djpeg each reuse one fixed name.
        const std::string path = folder_.Path("src-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm");
        // The seed is the width, so asking for the same size again gives the same plasma. The
        // rectangle and the line add hard edges; on a 160-pixel-wide picture the line runs out
        // past the right side.
        Shell("convert -seed " + std::to_string(width) + " -size " + std::to_string(width) + "x" +
              std::to_string(height) + " plasma:fractal -fill black -draw 'rectangle 3,3 40,19' -fill white -draw 'line 0,0 200,60' " +
              path);
        return path;
    }
    std::string Encode(const Variant &variant, const std::string &ppm)
    {
        // Each call overwrites the previous JPEG, so a caller has to finish reading it, and
        // running djpeg on it, before encoding the next variant.
        const std::string out = folder_.Path("pic.jpg");
        Shell(Replace(Replace(variant.command, "%in", ppm), "%out", out));
        return out;
    }
    // djpeg's picture with these options.
    Picture Djpeg(const std::string &jpeg, const std::string &options)
    {
        const std::string out = folder_.Path("djpeg.pnm");
        Shell("djpeg " + options + " -pnm -outfile " + out + " " + jpeg);
        // The pixels are in memory before the function returns, so the next call may overwrite the
        // file. The channel count comes from the file too, so a greyscale JPEG is compared as one
        // channel.
        const Pnm pnm = ReadPnm(ReadFile(out));
        return Picture{pnm.width, pnm.height, pnm.channels, pnm.pixels};
    }
    TempFolder folder_;
};

Picture LoadWhole(const Bytes &bytes, CSize *size = nullptr, CRect *crop = nullptr)
{
    CImgInfo info;
    Layers layers;
    LoadAll(bytes, &info, &layers, size, crop);
    // With any other layer count the result is an empty Picture, so the caller's comparison fails
    // instead of layers[0] being read when there may be none.
    if (layers.count != 1)
        return {};
    return PixelsOf(layers[0]->m_image);
}

Picture Preview(const Bytes &bytes, CSize size)
{
    MemorySource source(bytes);
    CImgDecoder2 decoder;
    CImgData image;
    // This calls the decoder directly rather than through LoadAll. A thrown error is recorded as a
    // test failure that does not stop the test, so the comparison in the caller still runs.
    auto error = Caught([&] { decoder.LoadPreview(&source, &image, size); });
    EXPECT_FALSE(error) << Describe(error);
    return PixelsOf(image);
}

// The nearest-neighbour rule over a reference picture: the source rectangle
// (sx, sy, sw, sh) of ref into width x height.
Picture Nearest(const Picture &ref, int64_t sx, int64_t sy, int64_t sw, int64_t sh, int width, int height)
{
    Picture out{width, height, ref.channels, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Division rounds down, so a column stays below sx + sw. With sw = 320 and width =
            // 300, the last x of 299 reads column 299 * 320 / 300 = 318.
            const int64_t rx = sx + x * sw / width, ry = sy + y * sh / height;
            // Reference rows are packed without padding, so the row stride is width times
            // channels.
            const BYTE *p = ref.pixels.data() + (ry * ref.width + rx) * ref.channels;
            out.pixels.insert(out.pixels.end(), p, p + ref.channels);
        }
    return out;
}

TEST_F(JpegTools, WholePicturesMatchDjpegAndImageMagick)
{
    // 161x121 and 203x77 are not multiples of 8, so their last blocks are only partly filled: 203
    // is 25 blocks and 3 columns. With 4:2:0 sampling, 161 columns also leave an odd half, 81
    // chroma columns.
    const CSize sizes[] = {{160, 120}, {161, 121}, {203, 77}, {640, 480}, {1280, 1024}};
    for (CSize size : sizes) {
        const std::string ppm = Source(size.cx, size.cy);
        for (const Variant &variant : Variants()) {
            SCOPED_TRACE(testing::Message() << variant.name << ", " << size.cx << "x" << size.cy);
            const std::string jpeg = Encode(variant, ppm);
            const Bytes bytes = ReadFile(jpeg);
            const Picture ours = LoadWhole(bytes);
            EXPECT_EQ(ours, Djpeg(jpeg, "-dct int")) << "the accurate decode";

            const std::string magick = folder_.Path("magick.pnm");
            Shell("convert " + jpeg + " " + magick);
            const Pnm pnm = ReadPnm(ReadFile(magick));
            EXPECT_LE(MaxDifference(ours, Picture{pnm.width, pnm.height, pnm.channels, pnm.pixels}), 1);

            if (!variant.progressive) {
                // The fast preview at the picture's own size: fast DCT, no
                // fancy upsampling (block smoothing only acts on progressive files).
                EXPECT_EQ(Preview(bytes, size), Djpeg(jpeg, "-dct fast -nosmooth"));
            }
        }
    }
}

TEST_F(JpegTools, DctScalingMatchesDjpegAtTheSameScale)
{
    // These sides all divide by 8, so size / n below is exact. djpeg rounds scaled sizes up: 161
    // at 1/8 would be 21 there but 20 by the division here.
    const CSize sizes[] = {{640, 480}, {1280, 1024}, {160, 120}};
    for (CSize size : sizes) {
        const std::string ppm = Source(size.cx, size.cy);
        for (const Variant &variant : Variants()) {
            const std::string jpeg = Encode(variant, ppm);
            const Bytes bytes = ReadFile(jpeg);
            for (int n : {2, 4, 8}) {
                SCOPED_TRACE(testing::Message() << variant.name << ", " << size.cx << "x" << size.cy << " at 1/" << n);
                const std::string scale = "-scale 1/" + std::to_string(n);
                CSize out(size.cx / n, size.cy / n);
                // The wanted size equals the DCT-scaled size, so no nearest-neighbour step is left
                // and the pixels can be compared with djpeg directly.
                EXPECT_EQ(LoadWhole(bytes, &out), Djpeg(jpeg, scale + " -dct int"));
                if (!variant.progressive) {
                    EXPECT_EQ(Preview(bytes, out), Djpeg(jpeg, scale + " -dct fast -nosmooth"));
                }
            }
        }
    }
}

struct CropRow {
    const char *name;
    CSize image;
    CSize size;     // the whole image's wanted size
    CRect crop;
    // Compared with the denominator the test works out itself, which confirms that a row exercises
    // the case its name promises.
    int denominator;   // what the rule picks (for the trace)
};

TEST_F(JpegTools, ScaledAndCroppedLoadsFollowTheNearestRule)
{
    // Crops are left, top, right, bottom in source pixels. The lower right quarter is 320x240,
    // which becomes 320 * 160 / 640 = 80 by 240 * 120 / 480 = 60, and 320 / 80 gives denominator
    // 4.
    const CropRow rows[] = {
        {"1280x1024 into 160x128: 1/8, then copied", {1280, 1024}, {160, 128}, {0, 0, 1280, 1024}, 8},
        {"640x480 into 300x200: 1/2, then nearest", {640, 480}, {300, 200}, {0, 0, 640, 480}, 2},
        {"the lower right quarter into 80x60: 1/4", {640, 480}, {160, 120}, {320, 240, 640, 480}, 4},
        {"denominator 3 scales by 1/2", {640, 480}, {213, 160}, {0, 0, 640, 480}, 2},
        {"denominator 5 scales by 1/4", {640, 480}, {128, 96}, {0, 0, 640, 480}, 4},
        {"denominator 12 scales by 1/8", {1280, 1024}, {106, 85}, {0, 0, 1280, 1024}, 8},
        {"an odd crop", {640, 480}, {200, 150}, {17, 33, 601, 470}, 2},
        {"a crop at the edge", {161, 121}, {40, 30}, {100, 1, 161, 121}, 4},
        {"enlarged: no DCT scaling", {160, 120}, {333, 250}, {5, 5, 150, 110}, 1},
        {"shrunk one way only: no DCT scaling", {640, 480}, {640, 100}, {0, 0, 640, 480}, 1},
    };
    for (const CropRow &row : rows) {
        const std::string ppm = Source(row.image.cx, row.image.cy);
        for (const Variant &variant : Variants()) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << variant.name);
            const std::string jpeg = Encode(variant, ppm);
            // The expected result below is worked out from these copies after the load, not from
            // row, so a change made to them by the load would shift it.
            CSize size = row.size;
            CRect crop = row.crop;
            const Picture ours = LoadWhole(ReadFile(jpeg), &size, &crop);

            // The rule: output size, denominator rounded down to 2, 4 or 8,
            // the source rectangle in the scaled picture, then nearest pixels.
            const int64_t lw = row.image.cx, lh = row.image.cy;
            int64_t sx = crop.left, sy = crop.top, sw = crop.Width(), sh = crop.Height();
            const int width = static_cast<int>(sw * size.cx / lw), height = static_cast<int>(sh * size.cy / lh);
            // DCT scaling needs both sides to shrink, and the side that shrinks less decides. The
            // divisions need a row whose output is at least one pixel each way.
            int64_t d = height < sh && width < sw ? std::min(sw / width, sh / height) : 1;
            d = d >= 8 ? 8 : d >= 4 ? 4 : d >= 2 ? 2 : 1;
            EXPECT_EQ(d, row.denominator);
            Picture ref = Djpeg(jpeg, "-scale 1/" + std::to_string(d) + " -dct int");
            if (d > 1) {
                // The picture and the rectangle's size round up, its origin down. For the 161x121
                // edge crop at 1/4, ow is 41, so 61 columns from 100 become (61 * 41 + 160) / 161
                // = 16 columns from 100 * 41 / 161 = 25, ending exactly at 41.
                const int64_t ow = ref.width, oh = ref.height;
                const int64_t nsh = sh == lh ? oh : (sh * oh + lh - 1) / lh;
                const int64_t nsw = sw == lw ? ow : (sw * ow + lw - 1) / lw;
                sy = sy * oh / lh;
                sx = sx * ow / lw;
                sh = nsh;
                sw = nsw;
            }
            EXPECT_EQ(ours, Nearest(ref, sx, sy, sw, sh, width, height)) << "denominator " << d;
        }
    }
}

} // namespace
