// The BMP decoder against outside readings: files that ImageMagick and
// netpbm's ppmtobmp write now, decoded here and by bmptopnm.
#include <gtest/gtest.h>

#include <string>

#include "imagedecode/tests/test_support.h"

namespace {

using pixread_test::Bytes;
using pixread_test::ColoursOf;
using pixread_test::Layers;
using pixread_test::LoadAll;
using pixread_test::Netpbm;
using pixread_test::Picture;
using pixread_test::ReadFile;
using pixread_test::ReadNetpbm;
using pixread_test::Shell;
using pixread_test::TempFolder;

// bmptopnm's reading of a file, as 8-bit red, green, blue.
Picture Bmptopnm(const std::string &path)
{
    const std::string ppm = Shell("bmptopnm -quiet " + path + " | ppmtoppm");
    const Netpbm pnm = ReadNetpbm(Bytes(ppm.begin(), ppm.end()));
    Picture picture;
    picture.width = pnm.width;
    picture.height = pnm.height;
    picture.channels = 3;
    EXPECT_EQ(pnm.maxval, 255);
    for (int v : pnm.samples)
        picture.pixels.push_back(static_cast<BYTE>(v));
    return picture;
}

// ImageMagick's reading of a file, as 8-bit red, green, blue.
Picture ImageMagick(const std::string &path, int width, int height)
{
    const std::string rgb = Shell("convert BMP:" + path + " -depth 8 rgb:-");
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.channels = 3;
    picture.pixels.assign(rgb.begin(), rgb.end());
    return picture;
}

enum class Reader { kBmptopnm, kImageMagick };

struct ToolRow {
    const char *name;
    std::string make;   // writes OUT from IN (a 24-bit picture)
    int bits;
    Reader reader = Reader::kBmptopnm;
};

TEST(BmpTools, DecodesAsBmptopnmReadsThem)
{
    TempFolder folder;
    const std::string in = folder.Path("in.ppm");
    const std::string in36 = folder.Path("in36.ppm");
    const std::string alpha = folder.Path("alpha.png");
    // An odd width, so that every depth pads its rows.
    Shell("convert -seed 7 -size 37x11 plasma:fractal " + in);
    Shell("convert -seed 8 -size 36x11 plasma:fractal " + in36);
    Shell("convert " + in + " -alpha set -channel A -fx 'i/w' +channel " + alpha);
    const ToolRow rows[] = {
        {"ImageMagick BMP3, 1 bit", "convert IN -colors 2 -type palette BMP3:OUT", 1},
        {"ImageMagick BMP3, 4 bits", "convert IN -colors 16 -type palette BMP3:OUT", 4},
        {"ImageMagick BMP3, 8 bits", "convert IN -colors 200 -type palette -compress none BMP3:OUT", 8},
        {"ImageMagick BMP3, 24 bits", "convert IN -type truecolor BMP3:OUT", 24},
        // ImageMagick encodes the padded row, so that bmptopnm refuses its runs
        // and a width that pads would end a row on pad pixels: a width of 36.
        {"ImageMagick BMP3, RLE8", "convert IN36 -colors 60 -type palette -compress RLE BMP3:OUT", 8,
         Reader::kImageMagick},
        {"ImageMagick BMP2 (core header), 8 bits", "convert IN -colors 100 -type palette BMP2:OUT", 8},
        {"ImageMagick BMP2 (core header), 24 bits", "convert IN -type truecolor BMP2:OUT", 24},
        {"ImageMagick BMP3, 32 bits with alpha", "convert ALPHA -define bmp3:alpha=true BMP3:OUT", 32},
        {"ppmtobmp -bpp 1", "ppmtopgm IN | pgmtopbm -threshold | ppmtobmp -bpp 1 > OUT", 1},
        {"ppmtobmp -bpp 4", "pnmquant 16 IN | ppmtobmp -bpp 4 > OUT", 4},
        {"ppmtobmp -bpp 8", "pnmquant 256 IN | ppmtobmp -bpp 8 > OUT", 8},
        {"ppmtobmp -bpp 24", "ppmtobmp -bpp 24 IN > OUT", 24},
        {"ppmtobmp -bpp 4 -os2", "pnmquant 16 IN | ppmtobmp -os2 -bpp 4 > OUT", 4},
        {"ppmtobmp -bpp 8 -os2", "pnmquant 256 IN | ppmtobmp -os2 -bpp 8 > OUT", 8},
        {"ppmtobmp -bpp 24 -os2", "ppmtobmp -os2 -bpp 24 IN > OUT", 24},
    };
    for (const ToolRow &row : rows) {
        SCOPED_TRACE(row.name);
        std::string command = row.make;
        const std::string out = folder.Path("out.bmp");
        for (auto [key, value] : {std::pair<std::string, std::string>{"ALPHA", alpha}, {"IN36", in36}, {"IN", in}, {"OUT", out}})
            for (size_t at; (at = command.find(key)) != std::string::npos;)
                command.replace(at, key.size(), value);
        Shell(command + " 2>/dev/null");
        const Bytes file = ReadFile(out);
        CImgInfo info;
        Layers layers;
        LoadAll(file, &info, &layers);
        ASSERT_EQ(layers.count, 1);
        EXPECT_EQ(info.m_format, FILETYPE_BMP);
        EXPECT_EQ(info.m_colourCount, 1 << std::min(row.bits, 24)) << "bits per pixel " << row.bits;
        const CImgData &image = layers[0]->m_image;
        EXPECT_EQ(image.m_bytesPerPixel, row.bits <= 8 ? 1 : 3);
        if (row.reader == Reader::kBmptopnm)
            EXPECT_EQ(ColoursOf(image), Bmptopnm(out));
        else
            EXPECT_EQ(ColoursOf(image), ImageMagick(out, image.m_size.cx, image.m_size.cy));
    }
}

// 16-bit pixels: ImageMagick writes the masks of a 5-6-5 or 5-5-5 file only
// in its V5 header (its BMP3 bit-field files lack them), so the test moves
// the same pixels and masks into the 40-byte header's layout.
Bytes AsInfoHeader(const Bytes &v5)
{
    const DWORD offset = v5[10] | (v5[11] << 8) | (v5[12] << 16) | (static_cast<DWORD>(v5[13]) << 24);
    Bytes out(v5.begin(), v5.begin() + 14 + 40);
    out[14] = 40;
    out.insert(out.end(), v5.begin() + 14 + 40, v5.begin() + 14 + 52);   // red, green, blue masks
    const DWORD data = static_cast<DWORD>(out.size());
    out.insert(out.end(), v5.begin() + offset, v5.end());
    for (int i = 0; i < 4; ++i) {
        out[2 + i] = static_cast<BYTE>(out.size() >> (8 * i));
        out[10 + i] = static_cast<BYTE>(data >> (8 * i));
    }
    return out;
}

TEST(BmpTools, SixteenBitPixelsKeepTheirFiveOrSixBitsWithoutReplication)
{
    TempFolder folder;
    const std::string in = folder.Path("in.ppm");
    Shell("convert -seed 9 -size 21x9 plasma:fractal -fill white -draw 'point 0,0' " + in);
    for (const bool is565 : {true, false}) {
        SCOPED_TRACE(is565 ? "RGB565" : "RGB555");
        const std::string v5 = folder.Path(is565 ? "v5-565.bmp" : "v5-555.bmp");
        Shell(std::string("convert ") + in + " -define bmp:subtype=" + (is565 ? "RGB565" : "RGB555") + " BMP:" + v5);
        const Bytes file = AsInfoHeader(ReadFile(v5));
        ASSERT_EQ(file[28], 16);
        ASSERT_EQ(file[30], 3) << "bit fields";
        CImgInfo info;
        Layers layers;
        LoadAll(file, &info, &layers);
        ASSERT_EQ(layers.count, 1);
        const Picture ours = ColoursOf(layers[0]->m_image);
        // bmptopnm widens each field to 8 bits; back to the field's own bits.
        const Picture reference = Bmptopnm(v5);
        ASSERT_EQ(ours.pixels.size(), reference.pixels.size());
        for (size_t i = 0; i < ours.pixels.size(); ++i) {
            const bool green = i % 3 == 1;
            const int fieldBits = green && is565 ? 6 : 5;
            const int field = (reference.pixels[i] * ((1 << fieldBits) - 1) + 127) / 255;
            // 5-6-5 green drops its lowest bit; nothing is replicated.
            const int expected = fieldBits == 6 ? (field >> 1) << 3 : field << 3;
            ASSERT_EQ(ours.pixels[i], expected) << "sample " << i;
        }
        EXPECT_EQ(ours.pixels[0], 248) << "full intensity gives 248";
    }
}

} // namespace
