// The PNG decoder over the PngSuite, read where CI lays it out beside the
// repository (../shared/testdata/pngsuite): each file's description from its
// name, its pixels and alpha against netpbm's pngtopam, the interlaced twins,
// the row padding of the small sizes, and every corrupt file refused
// without a word on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "imagedecode/tests/test_support.h"

namespace {

using pixread_test::Bytes;
using pixread_test::CapturedStderr;
using pixread_test::ColoursOf;
using pixread_test::Describe;
using pixread_test::Layers;
using pixread_test::MakeError;
using pixread_test::Netpbm;
using pixread_test::Picture;
using pixread_test::PixelsOf;
using pixread_test::ReadFile;
using pixread_test::ReadNetpbm;
using pixread_test::Shell;
using pixread_test::TryInfo;
using pixread_test::TryLoad;

const std::string kSuite = std::string(PIXREAD_REPOSITORY_ROOT) + "/../shared/testdata/pngsuite";

// What a file's name says: three characters of feature, n or i, the colour
// type, a letter, the two-digit depth ("exif2c08" has no n or i).
struct Named {
    std::string name;
    bool interlaced = false;
    int type = 0;
    int depth = 0;
};

Named FromName(const std::string &name)
{
    Named named;
    named.name = name;
    named.interlaced = name[3] == 'i';
    named.type = name[4] - '0';
    named.depth = std::stoi(name.substr(6, 2));
    return named;
}

std::vector<std::string> SuiteFiles()
{
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(kSuite)) {
        ADD_FAILURE() << "the PngSuite is missing: " << kSuite;
        return names;
    }
    for (const auto &entry : std::filesystem::directory_iterator(kSuite))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    if (names.empty())
        ADD_FAILURE() << "no PNG files in " << kSuite;
    return names;
}

Bytes SuiteFile(const std::string &name) { return ReadFile(kSuite + "/" + name + ".png"); }

// The number of PLTE entries, read from the chunks themselves.
int PaletteEntries(const Bytes &file)
{
    for (size_t at = 8; at + 8 <= file.size();) {
        const size_t length = (size_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::equal(file.begin() + static_cast<long>(at + 4), file.begin() + static_cast<long>(at + 8), "PLTE"))
            return static_cast<int>(length / 3);
        at += 12 + length;
    }
    return 0;
}

// A pngtopam sample as the decoder keeps it: the high byte of 16 bits, a
// small depth widened to 8 bits.
int To8(int sample, int maxval)
{
    if (maxval == 65535)
        return sample >> 8;
    return maxval == 255 ? sample : sample * 255 / maxval;
}

struct Reference {
    Picture colours;   // red, green, blue
    Bytes alpha;
};

Reference PngToPam(const std::string &name)
{
    const std::string pam = Shell("pngtopam -alphapam " + kSuite + "/" + name + ".png 2>/dev/null");
    const Netpbm netpbm = ReadNetpbm(Bytes(pam.begin(), pam.end()));
    Reference reference;
    reference.colours = Picture{netpbm.width, netpbm.height, 3, {}};
    const bool grey = netpbm.tupleType.rfind("GRAYSCALE", 0) == 0;
    for (int y = 0; y < netpbm.height; ++y)
        for (int x = 0; x < netpbm.width; ++x) {
            for (int c = 0; c < 3; ++c)
                reference.colours.pixels.push_back(static_cast<BYTE>(To8(netpbm.At(x, y, grey ? 0 : c), netpbm.maxval)));
            reference.alpha.push_back(static_cast<BYTE>(To8(netpbm.At(x, y, netpbm.depth - 1), netpbm.maxval)));
        }
    return reference;
}

Bytes AlphaOf(const CImgData &image)
{
    Bytes alpha;
    if (!image.m_maskBits)
        return alpha;
    for (int y = 0; y < image.m_size.cy; ++y)
        for (int x = 0; x < image.m_size.cx; ++x)
            alpha.push_back(image.m_maskBits[y * image.MaskRowBytes() + x]);
    return alpha;
}

// The bytes after each row's own pixels stay as the picture held them (0).
bool PaddingUntouched(const CImgData &image)
{
    const int own = image.m_size.cx * image.m_bytesPerPixel;
    for (int y = 0; y < image.m_size.cy; ++y) {
        const BYTE *row = image.m_bits + y * image.RowBytes();
        if (!std::all_of(row + own, row + image.RowBytes(), [](BYTE b) { return b == 0; }))
            return false;
        if (image.m_maskBits) {
            const BYTE *mask = image.m_maskBits + y * image.MaskRowBytes();
            if (!std::all_of(mask + image.m_size.cx, mask + image.MaskRowBytes(), [](BYTE b) { return b == 0; }))
                return false;
        }
    }
    return true;
}

TEST(PngSuite, EachFileAsItsNameDescribesIt)
{
    for (const std::string &name : SuiteFiles()) {
        if (name[0] == 'x')
            continue;
        SCOPED_TRACE(name);
        const Named named = FromName(name);
        const Bytes file = SuiteFile(name);
        IMGINFO info;
        ASSERT_FALSE(TryInfo(file, &info));
        EXPECT_EQ(info.format, FILETYPE_PNG);
        const bool grey = named.type == 0 || named.type == 4;
        const bool oneByte = grey || named.type == 3;
        EXPECT_EQ(info.greyscale, grey);
        EXPECT_EQ(info.bitsPerPixel, oneByte ? named.depth : 24);
        EXPECT_EQ(info.layerCount, 1);
        const int entries = grey ? (named.depth >= 8 ? 256 : 1 << named.depth) : named.type == 3 ? PaletteEntries(file) : 0;
        EXPECT_EQ(info.palette.count, entries);

        CImgInfo imgInfo;
        Layers layers;
        ASSERT_FALSE(TryLoad(file, &imgInfo, &layers));
        ASSERT_EQ(layers.count, 1);
        EXPECT_EQ(layers[0]->m_interlaced, named.interlaced);
        const CImgData &image = layers[0]->m_image;
        EXPECT_EQ(image.m_bytesPerPixel, oneByte ? 1 : 3);
        EXPECT_EQ(image.m_maskBits != nullptr, named.type == 4 || named.type == 6) << "an alpha plane";
    }
}

TEST(PngSuite, PixelsAndAlphaAsPngtopamReadsThem)
{
    for (const std::string &name : SuiteFiles()) {
        if (name[0] == 'x')
            continue;
        SCOPED_TRACE(name);
        const Named named = FromName(name);
        CImgInfo info;
        Layers layers;
        ASSERT_FALSE(TryLoad(SuiteFile(name), &info, &layers));
        ASSERT_EQ(layers.count, 1);
        const CImgData &image = layers[0]->m_image;
        const Reference reference = PngToPam(name);
        // 1-byte pictures through their palette.
        ASSERT_EQ(ColoursOf(image), reference.colours);
        if (image.m_maskBits) {
            EXPECT_EQ(AlphaOf(image), reference.alpha);
            EXPECT_EQ(image.m_transparent, 0xFFFFFF);
        }
        EXPECT_TRUE(PaddingUntouched(image));

        // A tRNS key: where ImageMagick's reading is clear, the pixel is the
        // key (a 16-bit key compares by its high byte, so the converse only
        // holds at 8 bits or fewer and for grey or colour keys). pngtopam
        // leaves colour keys opaque.
        if (image.m_maskBits || image.m_transparent == -1)
            continue;
        const std::string rgba = Shell("convert " + kSuite + "/" + name + ".png -depth 8 rgba:-");
        ASSERT_EQ(rgba.size(), 4 * reference.alpha.size());
        const Picture pixels = PixelsOf(image);
        const auto key = [&](size_t i) {
            if (pixels.channels == 1)
                return static_cast<int>(pixels.pixels[i]);
            const BYTE *p = &pixels.pixels[3 * i];
            return static_cast<int>(RGB(p[0], p[1], p[2]));
        };
        const bool both = named.depth <= 8 && named.type != 3;
        for (size_t i = 0; i < reference.alpha.size(); ++i) {
            if (rgba[4 * i + 3] == 0) {
                ASSERT_EQ(key(i), image.m_transparent) << "pixel " << i;
            } else if (both) {
                ASSERT_NE(key(i), image.m_transparent) << "pixel " << i;
            }
        }
    }
}

TEST(PngSuite, InterlacedFilesDecodeAsTheirTwins)
{
    for (const std::string &name : SuiteFiles()) {
        if (name.rfind("basi", 0) != 0)
            continue;
        SCOPED_TRACE(name);
        std::string twin = name;
        twin[3] = 'n';
        CImgInfo info, twinInfo;
        Layers layers, twinLayers;
        ASSERT_FALSE(TryLoad(SuiteFile(name), &info, &layers));
        ASSERT_FALSE(TryLoad(SuiteFile(twin), &twinInfo, &twinLayers));
        const CImgData &a = layers[0]->m_image;
        const CImgData &b = twinLayers[0]->m_image;
        EXPECT_EQ(PixelsOf(a), PixelsOf(b));
        EXPECT_EQ(ColoursOf(a), ColoursOf(b));
        EXPECT_EQ(AlphaOf(a), AlphaOf(b));
    }
}

TEST(PngSuite, CorruptFilesAreRefusedQuietly)
{
    const Bytes signature = {0x89, 'P', 'N', 'G'};
    for (const std::string &name : SuiteFiles()) {
        if (name[0] != 'x')
            continue;
        SCOPED_TRACE(name);
        const Bytes file = SuiteFile(name);
        CImgInfo info;
        Layers layers;
        std::optional<pixread_test::Error> error;
        const std::string said = CapturedStderr([&] { error = TryLoad(file, &info, &layers); });
        // Damaged in the first four bytes, the file is not PNG to the dispatcher.
        const bool png = std::equal(signature.begin(), signature.end(), file.begin());
        EXPECT_EQ(Describe(error), Describe(png ? MakeError(IDS_ERR_BAD_IMAGE_DATA, 38008, 42, 53)
                                                : MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101)));
        EXPECT_EQ(layers.Array(), nullptr);
        EXPECT_EQ(said, "");
    }
}

} // namespace
