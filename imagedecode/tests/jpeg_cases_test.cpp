// JPEG streams edited by the tests: cuts, densities, greyscale, Motion-JPEG
// frames without tables, a stream at an offset, and damaged streams that
// must end in an error and never in a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "imagedecode/jpeg_decoder.h"
#include "imagedecode/tests/test_support.h"
#include "handset/test/memory.h"

namespace {

using namespace pixread_test;

class JpegCases : public testing::Test {
protected:
    // A baseline JPEG from cjpeg (standard tables) of a picture made by ImageMagick.
    Bytes Make(int width, int height, const std::string &options = "")
    {
        // Both names are reused by later calls in the same test, which does no harm because the
        // bytes are read before Make returns. The seed is fixed, so two calls with the same size
        // differ only in the cjpeg options.
        const std::string ppm = folder_.Path("in.ppm"), jpeg = folder_.Path("out.jpg");
        Shell("convert -seed 5 -size " + std::to_string(width) + "x" + std::to_string(height) + " plasma:fractal " + ppm);
        Shell("cjpeg " + options + " -outfile " + jpeg + " " + ppm);
        return ReadFile(jpeg);
    }
    TempFolder folder_;
};

// The picture of a whole decode, or the error.
std::optional<Error> Decode(const Bytes &bytes, Picture *picture, CImgInfo *infoOut = nullptr)
{
    MemorySource source(bytes);
    CImgDecoder2 decoder;
    CImgInfo info;
    Layers layers;
    auto error = Caught([&] { decoder.LoadImages(&source, &info, layers.Out(), nullptr, nullptr); });
    if (!error) {
        layers.count = info.m_layerCount;
        if (picture)
            *picture = PixelsOf(layers[0]->m_image);
        if (infoOut) {
            infoOut->m_size = info.m_size;
            infoOut->m_colourCount = info.m_colourCount;
            infoOut->m_format = info.m_format;
        }
    } else {
        // A failed load must not hand out an array of layers.
        EXPECT_EQ(layers.Array(), nullptr);
    }
    return error;
}

// Offsets of every segment with this marker (after SOI, before SOS).
std::vector<size_t> Segments(const Bytes &jpeg, BYTE marker)
{
    std::vector<size_t> found;
    // Starts past the two SOI bytes. A segment's big-endian length counts its own two bytes but
    // not the marker, so a length of 0x0010 leads 18 bytes on. The walk stops at SOS, after which
    // come coded data and not segments.
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        if (jpeg[at + 1] == 0xDA)
            break;
        if (jpeg[at + 1] == marker)
            found.push_back(at);
        at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    return found;
}

// The offset of the first SOS segment.
size_t ScanStart(const Bytes &jpeg)
{
    // Walks as Segments does. Without an SOS it returns the place where the walk ended, so callers
    // need a stream that has one.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA)
        at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    return at;
}

TEST_F(JpegCases, ACutScanGivesItsTopRowsAndACutHeaderAnError)
{
    const Bytes whole = Make(160, 120);
    Picture full;
    ASSERT_FALSE(Decode(whole, &full));
    const size_t scan = ScanStart(whole);

    Picture cut;
    ASSERT_FALSE(Decode(Bytes(whole.begin(), whole.begin() + static_cast<long>(scan + (whole.size() - scan) / 3)), &cut))
        << "a cut scan is no error";
    const size_t row = 160 * 3;
    // cjpeg halves the colour resolution in both directions by default, so one row of blocks
    // covers 16 picture rows, and these have to be complete before the cut.
    EXPECT_TRUE(std::equal(cut.pixels.begin(), cut.pixels.begin() + 16 * row, full.pixels.begin()))
        << "the rows decoded before the cut";
    EXPECT_EQ(std::vector<BYTE>(cut.pixels.end() - row, cut.pixels.end()), std::vector<BYTE>(row, 0))
        << "the rows after it stay as the picture was made";

    // The cuts fall inside a marker, among the tables, and 5 bytes into the frame header, just
    // before the height and width.
    for (size_t length : {size_t{3}, size_t{40}, Segments(whole, 0xC0).front() + 5}) {
        auto error = Decode(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)), nullptr);
        EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_BAD_IMAGE_DATA, 38002, 42, 2))) << length << " bytes";
    }
}

TEST_F(JpegCases, ACutProgressiveFileGivesABlankPicture)
{
    const Bytes whole = Make(96, 64, "-progressive");
    Picture cut;
    // In a progressive file each scan adds to the picture as a whole. Here the missing end leaves
    // the picture as it was made, all zero, without an error.
    ASSERT_FALSE(Decode(Bytes(whole.begin(), whole.end() - 200), &cut));
    EXPECT_EQ(cut.pixels, Bytes(96 * 64 * 3, 0));
}

TEST_F(JpegCases, DensityUnits)
{
    Bytes jpeg = Make(16, 16);
    // The edits below use fixed offsets in the JFIF segment: the unit at 13, then two big-endian
    // words, x at 14 and y at 16. This makes sure that the segment is where they expect it.
    ASSERT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 10), "JFIF");
    struct Row {
        BYTE unit;
        int x, y;
        int dpiX, dpiY;
    };
    // Unit 0 gives no resolution, so -1 is expected. Unit 2 counts dots per centimetre, and the
    // result is rounded: 40 * 2.54 = 101.6 gives 102, 1 gives 3 and 3 * 2.54 = 7.62 gives 8.
    const Row rows[] = {{0, 1, 1, -1, -1}, {1, 300, 150, 300, 150}, {2, 100, 40, 254, 102}, {2, 1, 3, 3, 8}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "unit " << int{row.unit});
        jpeg[13] = row.unit;
        jpeg[14] = static_cast<BYTE>(row.x >> 8);
        jpeg[15] = static_cast<BYTE>(row.x);
        jpeg[16] = static_cast<BYTE>(row.y >> 8);
        jpeg[17] = static_cast<BYTE>(row.y);
        MemorySource source(jpeg);
        CImgDecoder2 decoder;
        IMGINFO info;
        ASSERT_FALSE(Caught([&] { decoder.GetImageInfo(&source, &info); }));
        EXPECT_EQ(info.xResolution, row.dpiX);
        EXPECT_EQ(info.yResolution, row.dpiY);
        EXPECT_EQ(info.format, FILETYPE_JPEG);
        EXPECT_EQ(info.layerCount, 1);
        EXPECT_EQ(info.background, -1);
    }
}

TEST_F(JpegCases, GreyPicturesGiveIndicesAndAGreyPalette)
{
    MemorySource source(Make(24, 8, "-grayscale"));
    CImgDecoder2 decoder;
    IMGINFO info;
    ASSERT_FALSE(Caught([&] { decoder.GetImageInfo(&source, &info); }));
    EXPECT_TRUE(info.greyscale);
    EXPECT_EQ(info.bitsPerPixel, 8);
    // The JPEG decoder reads from where the source stands: back to the start.
    source.Seek(0, 0);
    CImgInfo imgInfo;
    Layers layers;
    auto error = Caught([&] { decoder.LoadImages(&source, &imgInfo, layers.Out(), 50); });
    ASSERT_FALSE(error) << Describe(error);
    layers.count = imgInfo.m_layerCount;
    EXPECT_EQ(imgInfo.m_colourCount, 257);
    const CImgData &image = layers[0]->m_image;
    EXPECT_EQ(image.m_bytesPerPixel, 1);
    EXPECT_EQ(image.m_size, CSize(12, 4));
    ASSERT_NE(image.m_palette, nullptr);
    EXPECT_EQ(image.m_palette->count, 256);
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY &e = image.m_palette->entries[i];
        // Entry i is grey level i, so an index is also its brightness.
        ASSERT_TRUE(e.peRed == i && e.peGreen == i && e.peBlue == i && e.peFlags == 0) << i;
    }
}

TEST_F(JpegCases, AMotionJpegFrameWithoutTablesEqualsItsTwin)
{
    for (const char *options : {"-sample 2x1", "-grayscale", "-sample 1x1 -restart 2"}) {
        SCOPED_TRACE(options);
        // cjpeg writes the standard Huffman tables unless told to optimise, so a decoder that
        // supplies those for the frame must reach the same pixels.
        const Bytes twin = Make(72, 40, std::string("-baseline ") + options);
        // The frame: no DHT segment, and "AVI1" with ten zeros in place of JFIF.
        Bytes frame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'A', 'V', 'I', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        const std::vector<size_t> tables = Segments(twin, 0xC4);
        ASSERT_FALSE(tables.empty());
        // The length field covers all of the segment but its marker: with 16 in it, at becomes 20.
        size_t at = 2 + 2 + (size_t{twin[4]} << 8 | twin[5]);   // past SOI and JFIF
        // Copies the stretch in front of each DHT segment and then steps over the segment; the
        // stretch after the last one, scan included, follows below.
        for (size_t table : tables) {
            frame.insert(frame.end(), twin.begin() + static_cast<long>(at), twin.begin() + static_cast<long>(table));
            at = table + 2 + (size_t{twin[table + 2]} << 8 | twin[table + 3]);
        }
        frame.insert(frame.end(), twin.begin() + static_cast<long>(at), twin.end());
        // If a table were left in, the two streams would decode alike for the wrong reason.
        ASSERT_TRUE(Segments(frame, 0xC4).empty());
        Picture fromFrame, fromTwin;
        ASSERT_FALSE(Decode(frame, &fromFrame));
        ASSERT_FALSE(Decode(twin, &fromTwin));
        EXPECT_EQ(fromFrame, fromTwin);
    }
}

TEST_F(JpegCases, ASourcePositionedAtASecondStreamDecodesThatOne)
{
    // The two pictures differ in size and in colour, so decoding the wrong one would show.
    const Bytes first = Make(40, 30);
    const Bytes second = Make(56, 24, "-grayscale");
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    MemorySource source(both);
    source.Seek(static_cast<int>(first.size()), 0);
    CImgDecoder2 decoder;
    CImgInfo info;
    Layers layers;
    ASSERT_FALSE(Caught([&] { decoder.LoadImages(&source, &info, layers.Out(), nullptr, nullptr); }));
    layers.count = info.m_layerCount;
    Picture alone;
    ASSERT_FALSE(Decode(second, &alone));
    EXPECT_EQ(info.m_size, CSize(56, 24));
    EXPECT_EQ(PixelsOf(layers[0]->m_image), alone);
}

TEST_F(JpegCases, DamagedStreamsEndInAnError)
{
    const Bytes good = Make(32, 16);
    // Overwrites bytes in place, so the stream keeps its length and the offsets taken from good
    // stay right.
    auto edited = [&](size_t at, std::vector<BYTE> bytes) {
        Bytes copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<long>(at));
        return copy;
    };
    // Offsets are counted from the marker. In SOF0 the sample precision is at 4, the height at 5,
    // the width at 7 and the component count at 9. DQT and DHT have their slot byte at 4, and the
    // 16 Huffman counts start at 5, so four of 0xFF already add up to 1020.
    const size_t sof = Segments(good, 0xC0).front();
    const size_t dqt = Segments(good, 0xDB).front();
    const size_t dht = Segments(good, 0xC4).front();
    Bytes sosFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    struct Row {
        const char *name;
        Bytes bytes;
    };
    const Row rows[] = {
        {"SOI and a marker's first byte", {0xFF, 0xD8, 0xFF}},
        {"SOI and no marker", {0xFF, 0xD8, 0xFF, 0x12, 0x34, 0x56, 0x78}},
        {"width 0", edited(sof + 7, {0x00, 0x00})},
        {"height and width 0", edited(sof + 5, {0x00, 0x00, 0x00, 0x00})},
        {"12-bit samples", edited(sof + 4, {12})},
        {"no components", edited(sof + 9, {0})},
        {"a quantisation table slot of 7", edited(dqt + 4, {0x07})},
        {"Huffman counts beyond 256", edited(dht + 5, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"a Huffman table slot of 9", edited(dht + 4, {0x09})},
        {"a segment length of 1", edited(dqt + 2, {0x00, 0x01})},
        {"a scan before the frame", sosFirst},
        {"a scan of a component the frame lacks", edited(ScanStart(good) + 5, {0x77})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto error = Decode(row.bytes, nullptr);
        EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_BAD_IMAGE_DATA, 38002, 42, 2)));
    }
}

// The JPEG decoder's steps in view.
class VisibleJpeg : public CJpegDecoder2 {
public:
    // The null source works only because the call is expected to fail before it reads anything.
    void CallLayerInfo(IMGLAYER *layer) { LayerInfo(nullptr, layer, 0); }
    void CallDoDecode(IMGLAYER *layer) { DoDecode(nullptr, layer, 0, 0); }
    bool failRowBuffer = false;

protected:
    void DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int fast) override
    {
        // Armed here and not before LoadImages, so the allocations made on the way to this step
        // succeed and the next one fails.
        if (failRowBuffer)
            handset::test::FailNextAllocationsOnThisThread(1);
        CJpegDecoder2::DoDecode(source, layer, index, fast);
    }
};

TEST_F(JpegCases, StepsWithoutADecompressionObject)
{
    // A fresh decoder has read no header yet, and each step must then report the error by itself.
    VisibleJpeg decoder;
    IMGLAYER layer;
    EXPECT_EQ(Describe(Caught([&] { decoder.CallLayerInfo(&layer); })),
              Describe(MakeError(IDS_ERR_GENERAL, 38002, 176, 1)));
    EXPECT_EQ(Describe(Caught([&] { decoder.CallDoDecode(&layer); })),
              Describe(MakeError(IDS_ERR_GENERAL, 38002, 176, 1)));
}

TEST_F(JpegCases, ARowBufferThatCannotBeMadeIsAnError)
{
    MemorySource source(Make(64, 48));
    VisibleJpeg decoder;
    decoder.failRowBuffer = true;
    CImgInfo info;
    Layers layers;
    auto error = Caught([&] { decoder.LoadImages(&source, &info, layers.Out(), 50); });
    // Takes back a failure that was not used up, before the strings below allocate.
    handset::test::FailNextAllocationsOnThisThread(0);
    EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_OUT_OF_MEMORY, 38002, 63, 11)));
}

// A JPEG of two components (no colour space libjpeg converts), made here.
Bytes TwoChannelJpeg(int width, int height)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    // Has to be set before jpeg_create_compress, which already reports errors through it.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the memory itself and may replace it as the
    // output grows. buffer and size are final only after jpeg_finish_compress, and
    // jpeg_destroy_compress does not free the buffer, hence the copy and the free at the end.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 2;
    cinfo.in_color_space = JCS_UNKNOWN;
    // Reads in_color_space and the component count, so both are filled in first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_UNKNOWN);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 2);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) {
            row[2 * static_cast<size_t>(x)] = static_cast<JSAMPLE>(x * 8);
            row[2 * static_cast<size_t>(x) + 1] = static_cast<JSAMPLE>(cinfo.next_scanline * 8);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

TEST_F(JpegCases, PicturesOfFewerComponentsStayInTheirRows)
{
    // Blue, green, red come from components 3, 2, 1 of each pixel: a pixel
    // of two components has no third, and its row must not be read past.
    for (CSize size : {CSize(16, 8), CSize(5, 3)}) {
        Picture whole;
        ASSERT_FALSE(Decode(TwoChannelJpeg(size.cx, size.cy), &whole));
        EXPECT_EQ(whole.width, size.cx);
        EXPECT_EQ(whole.channels, 3);
        MemorySource source(TwoChannelJpeg(size.cx, size.cy));
        CImgDecoder2 decoder;
        CImgInfo info;
        Layers layers;
        // At 16x8 this asks for 8x4, and at 5x3 for 2x1. The crop starts at column 1 and reaches
        // the end of the row, so the scaled path is tried there too. Only the absence of an error
        // is checked.
        CSize half(size.cx / 2, size.cy / 2);
        CRect crop(1, 0, size.cx, size.cy);
        ASSERT_FALSE(Caught([&] { decoder.LoadImages(&source, &info, layers.Out(), &half, &crop); }));
        layers.count = info.m_layerCount;
    }
}

TEST_F(JpegCases, CmykPicturesDecodeSafely)
{
    const std::string jpeg = folder_.Path("cmyk.jpg");
    Shell("convert -seed 2 -size 37x21 plasma:fractal -colorspace CMYK " + jpeg);
    Picture picture;
    // The colours are not compared, only that four components end up as three channels at the full
    // width.
    ASSERT_FALSE(Decode(ReadFile(jpeg), &picture));
    EXPECT_EQ(picture.width, 37);
    EXPECT_EQ(picture.channels, 3);
}

} // namespace
