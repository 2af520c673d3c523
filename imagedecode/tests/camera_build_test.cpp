// The camera program's build of the engine, as Camdeck holds it: decodes
// from a memory block (a loaded resource) and from a mapped file, errors
// through the program's TRY chain and allocation, the EXIF search through
// CDiskFile, the build's file-type order, and Pixread loaded beside it in the
// same process, each build keeping its own classes.
#include <gtest/gtest.h>

#include <string>

#include "foundation/mapped_file_source.h"
#include "foundation/memory_source.h"
#include "handset/test/device.h"
#include "handset/test/memory.h"
#include "imagedecode/exif_reader.h"
#include "imagedecode/tests/gif_writer.h"
#include "imagedecode/tests/layer_summary.h"
#include "imagedecode/tests/relay/pixread_relay.h"
#include "imagedecode/tests/test_support.h"

// Compilation stops here if this test is built with the settings of the other engine build, where
// the same decoder class names read through a different source class.
static_assert(std::is_same_v<DecodeSource, CDataSource>, "the camera program's build reads through CDataSource");

namespace {

using pixread_test::Bytes;
using pixread_test::Caught;
using pixread_test::Describe;
using pixread_test::MakeError;
using pixread_test::ReadFile;
using pixread_test::Shell;
using pixread_test::Summarise;
using pixread_test::TempFolder;
using pixread_test::WriteFile;

// An animation with offsets, local palettes and transparency, as the
// on-screen display's resources hold them.
Bytes AnimatedGif()
{
    pixread_test::GifFile file;
    file.width = 12;
    file.height = 8;
    file.globalBits = 4;
    file.globalPalette = pixread_test::RampPalette(16);
    pixread_test::GifFrame first;
    first.width = 12;
    first.height = 8;
    for (int i = 0; i < 96; ++i)
        first.indices.push_back(static_cast<BYTE>(i % 16));
    first.lzw = {.minCodeSize = 4};
    // The second frame has no control block, so only this one carries a transparent index; the
    // memory block test looks for this 3.
    first.control = pixread_test::GifControl{.disposal = 2, .delay = 20, .transparent = 3};
    pixread_test::GifFrame second;
    // The frame covers columns 3 to 7 and rows 2 to 5, wholly inside the 12 x 8 screen, and its
    // own size differs from the screen's.
    second.left = 3;
    second.top = 2;
    second.width = 5;
    second.height = 4;
    second.interlaced = true;
    second.localBits = 2;
    second.localPalette = pixread_test::RampPalette(4);
    for (int i = 0; i < 20; ++i)
        second.indices.push_back(static_cast<BYTE>(i % 4));
    // The interlaced flag describes how rows are stored, so the indices must be put in that order
    // as well: for four rows GIF stores 0, 2, 1, 3.
    second.indices = pixread_test::InterlaceRows(second.indices, 5, 4);
    second.lzw = {.minCodeSize = 2};
    file.frames = {first, second};
    return pixread_test::BuildGif(file);
}

std::vector<LAYERSUMMARY> Decode(DecodeSource *source)
{
    CImgDecoder2 decoder;
    CImgInfo info;
    pixread_test::Layers layers;
    std::vector<LAYERSUMMARY> out;
    auto error = Caught([&] { decoder.LoadImages(source, &info, layers.Out(), nullptr, nullptr); });
    EXPECT_FALSE(error) << Describe(error);
    // LoadImages reports the count in info and the array through Out(), so the two are joined
    // here. After an error info may hold no usable count, hence 0.
    layers.count = error ? 0 : info.m_layerCount;
    for (int i = 0; i < layers.count; ++i)
        out.push_back(Summarise(layers[i]->m_image));
    return out;
}

// Pixread, loaded by its handset name as the viewer library loads it.
class Relay {
public:
    Relay() : module_(LoadLibraryW(u"Pxrelay.dll"))
    {
        // A constructor cannot use ASSERT, so a failed load is recorded and construction goes on
        // with both function pointers null; later calls then return nothing instead of crashing.
        EXPECT_NE(module_, nullptr) << "Pxrelay.dll does not load";
        if (module_) {
            decode_ = reinterpret_cast<RelayDecodeFunction>(GetProcAddressW(module_, u"RelayDecode"));
            decodePath_ = reinterpret_cast<RelayDecodePathFunction>(GetProcAddressW(module_, u"RelayDecodePath"));
        }
    }
    // Both function pointers lead into the module and must not be called once it is released, so
    // they live and die with this object.
    ~Relay()
    {
        if (module_)
            FreeLibrary(module_);
    }
    // The layers, or the error's id and codes as the only entry's numbers.
    std::vector<LAYERSUMMARY> Decode(const Bytes &bytes, std::vector<DWORD> *error = nullptr) const
    {
        // The 16 is the capacity of the array in Collect and must change with it. A missing entry
        // point gives -2, which Collect treats like any other failure.
        return Collect([&](LAYERSUMMARY *layers, DWORD *codes) {
            return decode_ ? decode_(bytes.data(), static_cast<DWORD>(bytes.size()), layers, 16, codes) : -2;
        }, error);
    }
    std::vector<LAYERSUMMARY> DecodePath(const WCHAR *path) const
    {
        return Collect([&](LAYERSUMMARY *layers, DWORD *codes) { return decodePath_ ? decodePath_(path, layers, 16, codes) : -2; },
                       nullptr);
    }

    // A copy would hold the same module handle and release it a second time.
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;

private:
    // Shared by both entry points: it owns the buffers, makes the call and turns the result into
    // vectors. A negative count gives an empty vector, so a test that expects a failure must also
    // look at the error codes.
    template <class Call>
    static std::vector<LAYERSUMMARY> Collect(Call call, std::vector<DWORD> *error)
    {
        LAYERSUMMARY layers[16];
        // Zeroed first, so the codes handed back are defined even when the call writes none.
        DWORD codes[5] = {};
        const int count = call(layers, codes);
        if (error)
            error->assign(codes, codes + 5);
        if (count < 0)
            return {};
        // The reported count can exceed the buffer, so no more than the 16 entries that exist are
        // copied.
        return std::vector<LAYERSUMMARY>(layers, layers + std::min(count, 16));
    }

    HMODULE module_;
    RelayDecodeFunction decode_ = nullptr;
    RelayDecodePathFunction decodePath_ = nullptr;
};

TEST(CameraBuild, AGifFromAMemoryBlockDecodesAsFromAMappedFileAndThroughPixread)
{
    handset::test::TemporaryDevice device;
    const Bytes gif = AnimatedGif();
    WriteFile(device.Root() + "/My Documents/frame.gif", gif);

    // A memory block, as a loaded resource is: the source never copies or frees it.
    CMemorySource memory;
    // The block must outlive the source's use of it; gif lives to the end of the test, and the
    // source lets go of it in Reset right after decoding.
    memory.Attach(gif.data(), static_cast<DWORD>(gif.size()));
    const std::vector<LAYERSUMMARY> fromMemory = Decode(&memory);
    memory.Reset();
    // Stops the test before the two entries below are indexed.
    ASSERT_EQ(fromMemory.size(), 2u);
    EXPECT_EQ(fromMemory[0].transparent, 3);
    // A layer keeps its frame's own width of 5, not the screen's 12.
    EXPECT_EQ(fromMemory[1].width, 5);

    CMappedFileSource mapped;
    mapped.Open(u"\\My Documents\\frame.gif");
    EXPECT_EQ(Decode(&mapped), fromMemory);

    const Relay pixread;
    EXPECT_EQ(pixread.Decode(gif), fromMemory);
    EXPECT_EQ(pixread.DecodePath(u"\\My Documents\\frame.gif"), fromMemory);
}

TEST(CameraBuild, PixreadBesideItInOneProcess)
{
    TempFolder folder;
    Shell("convert -seed 12 -size 30x20 plasma:fractal " + folder.Path("in.ppm"));
    Shell("cjpeg -outfile " + folder.Path("photo.jpg") + " " + folder.Path("in.ppm"));
    Shell("convert " + folder.Path("in.ppm") + " -colors 32 -type palette -compress RLE BMP3:" + folder.Path("photo.bmp"));
    Shell("convert " + folder.Path("in.ppm") + " " + folder.Path("photo.png"));
    const Relay pixread;
    // The formats that both builds decode: this build's layers, loaded directly, must match what
    // Pixread returns through the relay for the same bytes.
    for (const std::string name : {"photo.jpg", "photo.bmp"}) {
        SCOPED_TRACE(name);
        const Bytes file = ReadFile(folder.Path(name));
        pixread_test::Layers layers;
        CImgInfo info;
        ASSERT_FALSE(pixread_test::TryLoad(file, &info, &layers));
        ASSERT_EQ(layers.count, 1);
        EXPECT_EQ(pixread.Decode(file), std::vector<LAYERSUMMARY>{Summarise(layers[0]->m_image)});
    }
    // PNG: Pixread's table has a decoder for it, this build's does not.
    const Bytes png = ReadFile(folder.Path("photo.png"));
    pixread_test::Layers layers;
    CImgInfo info;
    EXPECT_EQ(Describe(pixread_test::TryLoad(png, &info, &layers)),
              Describe(MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101)));
    const std::vector<LAYERSUMMARY> decoded = pixread.Decode(png);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].width, 30);
    // Pixread's errors carry its codes; this build's allocation its own.
    std::vector<DWORD> error;
    // A 16 x 2 WBMP needs four pixel bytes and gets one. The expected 198 is Pixread's code for
    // this; the shared case table expects 190 from this build, so the number shows which engine
    // answered.
    EXPECT_TRUE(pixread.Decode({0x00, 0x00, 0x10, 0x02, 0xFF}, &error).empty());
    EXPECT_EQ(error, (std::vector<DWORD>{IDS_ERR_BAD_IMAGE_DATA, 38019, 1, 198, 0}));
}

TEST(CameraBuild, OutOfMemoryIsTheProgramsOwnError)
{
    const Bytes gif = AnimatedGif();
    // The load must end in the same error however many allocations in a row fail, from one up to
    // six.
    for (DWORD failing = 1; failing <= 6; ++failing) {
        SCOPED_TRACE(failing);
        CMemorySource memory;
        memory.Attach(gif.data(), static_cast<DWORD>(gif.size()));
        CImgDecoder2 decoder;
        CImgInfo info;
        pixread_test::Layers layers;
        auto error = Caught([&] {
            // Armed inside the guarded call, right before the load, so that setting up the source
            // and decoder does not use up any of the failures.
            handset::test::FailNextAllocationsOnThisThread(failing);
            decoder.LoadImages(&memory, &info, layers.Out(), nullptr, nullptr);
        });
        // Set back to 0 before the checks, since the load may stop with failures left over and the
        // checks allocate memory themselves.
        handset::test::FailNextAllocationsOnThisThread(0);
        ASSERT_TRUE(error);
        EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_OUT_OF_MEMORY)));
        // A failed load must leave the caller no array, whole or partial.
        EXPECT_EQ(layers.Array(), nullptr);
        memory.Reset();
    }
}

TEST(CameraBuild, PathFormsReadAMappedFile)
{
    handset::test::TemporaryDevice device;
    WriteFile(device.Root() + "/My Documents/frame.gif", AnimatedGif());
    CImgDecoder2 decoder;
    CImgInfo info;
    pixread_test::Layers layers;
    // The file was written as frame.gif, so this also shows that device paths ignore case.
    ASSERT_FALSE(Caught([&] { decoder.LoadImages(u"\\My Documents\\FRAME.gif", &info, layers.Out(), nullptr, nullptr); }));
    EXPECT_EQ(info.m_layerCount, 2);
    layers.count = info.m_layerCount;

    const struct {
        const WCHAR *path;
        pixread_test::Error error;
    } rows[] = {
        {u"\\My Documents\\none.gif", MakeError(IDS_ERR_FILE_NOT_FOUND)},
        {u"\\My Documents", MakeError(IDS_ERR_FILE_NOT_FOUND)},
    };
    for (const auto &row : rows) {
        // A non-null marker that is never followed: finding null afterwards proves that the
        // failing call cleared the pointer, not merely left it alone.
        DecodeSource *source = reinterpret_cast<DecodeSource *>(1);
        EXPECT_EQ(Describe(Caught([&] { CDecoderBase2::CreateFileDataSource(row.path, &source); })), Describe(row.error));
        EXPECT_EQ(source, nullptr);
        EXPECT_EQ(Describe(Caught([&] { decoder.LoadImages(row.path, &info, layers.Out(), nullptr, nullptr); })),
                  Describe(row.error));
    }
    DecodeSource *source = nullptr;
    // An empty path counts as a bad argument, not as a missing file.
    EXPECT_EQ(Describe(Caught([&] { CDecoderBase2::CreateFileDataSource(u"", &source); })),
              Describe(MakeError(IDS_ERR_INVALID_ARG)));
}

TEST(CameraBuild, FileTypesFromTheBuildsWindow)
{
    // Makes size bytes of filler with part copied in at offset at; the part must fit, as the copy
    // is not checked. The filler is not zero because a leading zero byte can pass for WBMP.
    const auto laid = [](size_t size, size_t at, Bytes part) {
        Bytes bytes(size, 0x55);
        std::copy(part.begin(), part.end(), bytes.begin() + static_cast<long>(at));
        return bytes;
    };
    // Carries both JPEG's opening bytes and PICT's bytes at 522, so the answer depends purely on
    // which type is tested first.
    Bytes jpegAndPict = laid(600, 522, {0x00, 0x11, 0x02, 0xFF});
    jpegAndPict[0] = 0xFF;
    jpegAndPict[1] = 0xD8;
    jpegAndPict[2] = 0xFF;
    // The rows of 541 and 540 bytes mark the length at which PICT starts to be recognised, and the
    // zero-filled one shows a file passed over by PICT being taken by a later test.
    const struct {
        const char *name;
        Bytes bytes;
        int type;
    } rows[] = {
        {"PICT before JPEG", jpegAndPict, FILETYPE_PICT},
        {"PICT in 541 bytes", laid(541, 522, {0x11, 0x01, 0x01, 0x00}), FILETYPE_PICT},
        {"PICT in 540 bytes is too short", laid(540, 522, {0x00, 0x11, 0x01}), FILETYPE_UNKNOWN},
        {"600 zero bytes: PICT is tested first, WBMP matches", Bytes(600, 0), FILETYPE_WBMP},
        {"EPS with its preview words", laid(64, 0, {0xC5, 0xD0, 0xD3, 0xC6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0}), FILETYPE_EPS},
        {"EPS cut before its preview words", {0xC5, 0xD0, 0xD3, 0xC6, 0, 0}, FILETYPE_UNKNOWN},
        {"PNG", laid(64, 0, {0x89, 'P', 'N', 'G'}), FILETYPE_PNG},
        {"GIF", laid(64, 0, {'G', 'I', 'F', '8'}), FILETYPE_GIF},
        {"one byte 0x00", {0x00}, FILETYPE_WBMP},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CMemorySource memory;
        memory.Attach(row.bytes.data(), static_cast<DWORD>(row.bytes.size()));
        // Starting in the middle shows that detection reads from the beginning of the data
        // wherever the source stands, and gives a position other than 0 to restore: 300 for 600
        // bytes.
        memory.Seek(static_cast<LONG>(row.bytes.size() / 2), 0);
        EXPECT_EQ(CDecoderBase2::GetFileType(&memory), row.type);
        EXPECT_EQ(memory.GetPosition(), row.bytes.size() / 2) << "the position is restored";
        memory.Reset();
    }
    EXPECT_EQ(CDecoderBase2::GetFileType(nullptr), FILETYPE_UNKNOWN);
}

TEST(CameraBuild, TheExifSearchThroughCDiskFileNeverRaises)
{
    TempFolder folder;
    handset::test::TemporaryDevice device;
    Shell("convert -seed 5 -size 64x48 plasma:fractal " + folder.Path("main.jpg"));
    Shell("convert -size 40x10 xc:red " + folder.Path("thumb.jpg"));
    Shell("exiftool -q -Make=Camdeck -o " + folder.Path("photo.jpg") + " " + folder.Path("main.jpg"));
    // The single quotes keep the shell from taking the < as a redirection.
    Shell("exiftool -q -overwrite_original '-ThumbnailImage<=" + folder.Path("thumb.jpg") + "' " + folder.Path("photo.jpg"));
    // The options make exiftool print the bare number, which std::stoi can read. It is asked after
    // the last edit, because adding the thumbnail changes the file's layout.
    const std::string reported = Shell("exiftool -s -s -s -n -ThumbnailOffset " + folder.Path("photo.jpg"));
    WriteFile(device.Root() + "/My Documents/photo.jpg", ReadFile(folder.Path("photo.jpg")));
    WriteFile(device.Root() + "/My Documents/one.jpg", {0xFF});

    const struct {
        const char *name;
        const WCHAR *path;
        BOOL found;
    } rows[] = {
        {"a camera photo", u"\\My Documents\\photo.jpg", TRUE},
        {"a missing file", u"\\My Documents\\none.jpg", FALSE},
        {"a folder", u"\\My Documents", FALSE},
        {"a file of one byte", u"\\My Documents\\one.jpg", FALSE},
        {"no path", u"", FALSE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CExifReader reader;
        int offset = -1, length = -1;
        // Starts as the opposite of the expected answer, so a call that raises before returning
        // fails this check too.
        BOOL found = !row.found;
        EXPECT_FALSE(Caught([&] { found = reader.FindThumbnail(row.path, &offset, &length); }));
        EXPECT_EQ(found, row.found);
        if (found)
            EXPECT_EQ(offset, std::stoi(reported));
        else
            EXPECT_EQ(offset, 0);
    }

    // The preview of the photo through a mapped file decodes the thumbnail.
    CImgDecoder2 decoder;
    CImgData preview;
    ASSERT_FALSE(Caught([&] { decoder.LoadPreview(u"\\My Documents\\photo.jpg", &preview, CSize(80, 80)); }));
    // The thumbnail is 40 x 10 and the photo 64 x 48. Both fit in 80 x 80, so the size tells which
    // of them was decoded.
    EXPECT_EQ(preview.m_size, CSize(40, 10));
}

} // namespace
