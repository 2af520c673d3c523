// Pixread.dll from outside: this program has its own foundation (module
// object, TRY chain, error class) and no resources; it reaches the library
// only through its exports.
#include <gtest/gtest.h>

#include "handset/module.h"
#include "handset/test/device.h"
#include "handset/test/gdi.h"
#include "imagedecode/tests/gif_writer.h"
#include "imagedecode/tests/test_support.h"

namespace {

using namespace pixread_test;

std::u16string LibraryText(UINT id)
{
    WCHAR text[512];
    int length = LoadStringW(GetModuleHandleW(u"Pixread.dll"), id, text, 512);
    return std::u16string(text, static_cast<size_t>(length));
}

Bytes SmallGif()
{
    GifFile file;
    file.width = 3;
    file.height = 2;
    file.globalBits = 2;
    file.globalPalette = RampPalette(4);
    GifFrame frame;
    frame.width = 3;
    frame.height = 2;
    frame.indices = {0, 1, 2, 3, 2, 1};
    frame.lzw = {.minCodeSize = 2};
    file.frames = {frame, frame};
    return BuildGif(file);
}

// First in this program: the library's module object was ready before its
// first export ran, since the error's text comes from the library's own
// resources (this program has none).
TEST(PixreadBoundary, TheLibrarysErrorsCarryItsTextsAndCodes)
{
    Bytes bad = SmallGif();
    bad[5] = 'b';
    MemorySource source(bad);
    CImgDecoder2 decoder;
    IMGINFO info;
    auto error = Caught([&] { decoder.GetImageInfo(&source, &info); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->id, DWORD{IDS_ERR_BAD_IMAGE_DATA});
    EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_BAD_IMAGE_DATA, 38003, 33, 1)));
    WCHAR own[8];
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), IDS_ERR_BAD_IMAGE_DATA, own, 8), 0);
    ASSERT_FALSE(LibraryText(IDS_ERR_BAD_IMAGE_DATA).empty());
    EXPECT_EQ(error->text, LibraryText(IDS_ERR_BAD_IMAGE_DATA) + u"\n38003:33:1:0");
}

TEST(PixreadBoundary, PathFormsRaiseThroughTheLibrarysOwnHandlers)
{
    handset::test::TemporaryDevice device;
    CImgDecoder2 decoder;
    CImgInfo info;
    CImgLayer **layers = nullptr;
    auto error = Caught([&] { decoder.LoadImages(u"\\My Documents\\none.gif", &info, &layers, nullptr, nullptr); });
    EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_FILE_NOT_FOUND)));
    EXPECT_EQ(error->text, LibraryText(IDS_ERR_FILE_NOT_FOUND));
    EXPECT_EQ(layers, nullptr);

    MemorySource tiff({0x49, 0x49, 0x2A, 0x00, 1, 2, 3});
    error = Caught([&] { decoder.LoadImages(&tiff, &info, &layers, 100); });
    EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101)));
}

TEST(PixreadBoundary, ADevicePathDecodes)
{
    handset::test::TemporaryDevice device;
    WriteFile(device.Root() + "/My Documents/Small.gif", SmallGif());
    CImgDecoder2 decoder;
    IMGINFO info;
    ASSERT_FALSE(Caught([&] { decoder.GetImageInfo(u"\\my documents\\small.GIF", &info); }));
    EXPECT_EQ(info.layerCount, 2);
    CImgData preview;
    ASSERT_FALSE(Caught([&] { decoder.LoadPreview(u"\\My Documents\\Small.gif", &preview, CSize(30, 30)); }));
    EXPECT_EQ(preview.m_size, CSize(3, 2));
}

TEST(PixreadBoundary, TheCallerFreesWhatTheLibraryMade)
{
    const int baseline = handset::test::GdiObjectCount();
    {
        CImgInfo info;
        Layers layers;
        LoadAll(SmallGif(), &info, &layers);
        ASSERT_EQ(layers.count, 2);
        EXPECT_EQ(PixelsOf(layers[1]->m_image).pixels, (Bytes{0, 1, 2, 3, 2, 1}));
        // The array goes with delete[], the layers through their virtual
        // destructors, which run the library's code.
    }
    EXPECT_EQ(handset::test::GdiObjectCount(), baseline);
    // A decoder made, copied and destroyed on this side.
    auto *decoder = new CImgDecoder2;
    CImgDecoder2 copy(*decoder);
    copy = *decoder;
    delete static_cast<CDecoderBase2 *>(decoder);
}

} // namespace
