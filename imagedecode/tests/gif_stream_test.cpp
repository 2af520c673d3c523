// GIF streams made by the tests' own LZW writer: code widths at their
// boundaries, KwKwK, a full table without a clear code, clear codes, full
// sub-blocks, data that ends early, cut files, and the scan's errors.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "imagedecode/tests/gif_writer.h"
#include "imagedecode/tests/test_support.h"

namespace {

using namespace pixread_test;

// The raw output of mt19937 is fixed by the C++ standard, so a seed gives the same picture on each
// platform. Values are cut to a byte: with 2048 colours the indices still lie between 0 and 255.
std::vector<BYTE> RandomIndices(size_t n, int colours, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<BYTE> indices(n);
    for (BYTE &index : indices)
        index = static_cast<BYTE>(random() % static_cast<unsigned>(colours));
    return indices;
}

// A file of one frame of width x height with these indices.
GifFile OneFrame(int width, int height, std::vector<BYTE> indices, LzwOptions lzw)
{
    GifFile file;
    file.width = width;
    file.height = height;
    // The palette has to cover the indices but can't exceed 256 entries. Code size 2 gives 4
    // entries, while 11 is held at 8 bits.
    file.globalBits = lzw.minCodeSize < 8 ? std::max(1, lzw.minCodeSize) : 8;
    file.globalPalette = RampPalette(1 << file.globalBits);
    GifFrame frame;
    frame.width = width;
    frame.height = height;
    frame.indices = std::move(indices);
    frame.lzw = lzw;
    file.frames.push_back(frame);
    return file;
}

// The frame's indices as decoded at its own size.
std::vector<BYTE> DecodedIndices(const Bytes &bytes, int layer = 0)
{
    CImgInfo info;
    Layers layers;
    LoadAll(bytes, &info, &layers);
    // A missing layer gives an empty list, so the comparison in the test fails instead of indexing
    // past the layers.
    if (layers.count <= layer)
        return {};
    return PixelsOf(layers[layer]->m_image).pixels;
}

// One picture and the way to encode it. A block size other than 255 makes the test build the
// frame's data itself.
struct StreamRow {
    const char *name;
    int width, height;
    std::vector<BYTE> indices;
    LzwOptions lzw;
    int blockSize = 255;
};

// Encodes each row, decodes it and expects the same indices. The rows are chosen for the code
// stream they produce rather than for the picture.
TEST(GifStreams, ValidStreamsDecodeToTheirIndices)
{
    std::vector<StreamRow> rows = {
        {"KwKwK: one colour throughout", 37, 3, std::vector<BYTE>(111, 1), {.minCodeSize = 2}},
        {"KwKwK at every length", 1, 300, std::vector<BYTE>(300, 3), {.minCodeSize = 2}},
        {"a full table kept without a clear code", 200, 200, RandomIndices(40000, 256, 1),
         {.minCodeSize = 8, .clearWhenFull = false}},
        {"a full table at code size 2", 300, 100, RandomIndices(30000, 4, 2), {.minCodeSize = 2, .clearWhenFull = false}},
        {"a full table cleared", 200, 200, RandomIndices(40000, 256, 3), {.minCodeSize = 8}},
        {"clear codes mid-stream", 64, 64, RandomIndices(4096, 16, 4), {.minCodeSize = 4, .clearEvery = 50}},
        {"a clear code after every code", 16, 4, RandomIndices(64, 4, 5), {.minCodeSize = 2, .clearEvery = 1}},
        {"code size 11", 100, 50, RandomIndices(5000, 2048, 6), {.minCodeSize = 11}},
        {"sub-blocks of 1 byte", 20, 20, RandomIndices(400, 8, 7), {.minCodeSize = 3}, 1},
        {"sub-blocks of 254 bytes", 90, 90, RandomIndices(8100, 64, 8), {.minCodeSize = 6}, 254},
    };
    // The widths grow at every boundary: pictures whose codes end just
    // before, at and after each growth.
    for (int length = 1; length <= 160; ++length)
        rows.push_back({"width growth", length, 1, RandomIndices(static_cast<size_t>(length), 4, 100u + length),
                        {.minCodeSize = 2}});
    // The last 160 rows have one line of 1 to 160 pixels. Code size 2 starts with 3-bit codes, so
    // these lengths stop the stream around the early growth steps.
    for (const StreamRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << " " << row.width << "x" << row.height);
        GifFile file = OneFrame(row.width, row.height, row.indices, row.lzw);
        if (row.blockSize != 255) {
            // Frame data given by hand starts with the code size byte, which the sub-blocks
            // follow.
            Bytes data = {static_cast<BYTE>(row.lzw.minCodeSize)};
            Bytes blocks = SubBlocks(EncodeLzw(row.indices, row.lzw), row.blockSize);
            data.insert(data.end(), blocks.begin(), blocks.end());
            file.frames[0].data = data;
        }
        EXPECT_EQ(DecodedIndices(BuildGif(file)), row.indices);
    }
}

// Guards against a writer and a decoder that share the same mistake: such a pair would agree with
// each other in the test above, but not with giflib.
TEST(GifStreams, TheWriterAgreesWithGiflib)
{
    // The crafted streams are valid GIF: giflib's own decoder reads the same.
    TempFolder folder;
    const StreamRow rows[] = {
        {"full table kept", 200, 200, RandomIndices(40000, 256, 1), {.minCodeSize = 8, .clearWhenFull = false}},
        {"clears mid-stream", 64, 64, RandomIndices(4096, 16, 4), {.minCodeSize = 4, .clearEvery = 50}},
        {"KwKwK", 37, 3, std::vector<BYTE>(111, 1), {.minCodeSize = 2}},
    };
    for (const StreamRow &row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile(folder.Path("crafted.gif"), BuildGif(OneFrame(row.width, row.height, row.indices, row.lzw)));
        std::string raw = Shell("giftext -r " + folder.Path("crafted.gif"));
        // The -r output is one byte for each pixel, so it compares directly with the indices.
        EXPECT_EQ(std::vector<BYTE>(raw.begin(), raw.end()), row.indices);
    }
}

TEST(GifStreams, DataThatEndsEarlyKeepsWhatTheLinesHeld)
{
    // 4x4, indices 1..16; only the first 6 pixels' codes come.
    std::vector<BYTE> all;
    for (int i = 1; i <= 16; ++i)
        all.push_back(static_cast<BYTE>(i));
    // Six different indices give the encoder no repeats, so each pixel has its own code. The table
    // grows only to entry 134, well below 256, and the width stays at eight bits.
    const std::vector<BYTE> six(all.begin(), all.begin() + 6);
    // Line 1 ends after two pixels; its others keep line 0's (3, 4); the
    // rows below are not reached and stay 0.
    const std::vector<BYTE> expected = {1, 2, 3, 4, 5, 6, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    // The three flags choose how the stream stops: by its own end code, by the zero-length block,
    // or because the source has no more bytes. The picture must be the same each time.
    struct Row {
        const char *name;
        bool endCode;
        bool terminator;
        bool trailer;
    };
    const Row rows[] = {
        {"an end code", true, true, true},
        {"an empty sub-block", false, true, true},
        {"the end of the source", false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Code size 7: eight-bit codes, so no padding bits make one more code.
        GifFile file = OneFrame(4, 4, {}, {.minCodeSize = 7});
        // The data is built by hand because it holds fewer pixels than the 4 x 4 descriptor
        // promises.
        Bytes data = {7};
        Bytes blocks = SubBlocks(EncodeLzw(six, {.minCodeSize = 7, .endCode = row.endCode}), 255, row.terminator);
        data.insert(data.end(), blocks.begin(), blocks.end());
        file.frames[0].data = data;
        file.trailer = row.trailer;
        EXPECT_EQ(DecodedIndices(BuildGif(file)), expected);
    }
}

TEST(GifStreams, AFileCutInItsSecondFrameKeepsItsFrames)
{
    GifFile file;
    file.width = 32;
    file.height = 32;
    file.globalBits = 4;
    file.globalPalette = RampPalette(16);
    for (int i = 0; i < 3; ++i) {
        GifFrame frame;
        frame.width = 32;
        frame.height = 32;
        // A different seed for each frame, so that a frame decoded into the wrong layer would not
        // match.
        frame.indices = RandomIndices(1024, 16, 10u + static_cast<unsigned>(i));
        frame.lzw = {.minCodeSize = 4};
        file.frames.push_back(frame);
    }
    const Bytes whole = BuildGif(file);
    // The same file with one frame and no trailer. Its size is therefore the offset at which the
    // second frame begins in the whole file.
    const Bytes firstOnly = BuildGif(GifFile{32, 32, file.globalPalette, 4, 0, {file.frames[0]}, false});
    // Into the second frame: its descriptor and part of its data.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(firstOnly.size() + 10 + 1 + 200));
    CImgInfo info;
    Layers layers;
    LoadAll(cut, &info, &layers);
    // The cut frame counts as a frame because its descriptor was complete.
    ASSERT_EQ(layers.count, 2) << "the third frame's descriptor was never reached";
    EXPECT_EQ(PixelsOf(layers[0]->m_image).pixels, file.frames[0].indices);
    const std::vector<BYTE> second = PixelsOf(layers[1]->m_image).pixels;
    // Checked first, since the ranges below take 64 entries from each end.
    ASSERT_EQ(second.size(), 1024u);
    // Two rows of 32. They need at most 64 codes of up to 7 bits, or 56 bytes, so they lie well
    // inside the 200 that were kept.
    EXPECT_EQ(std::vector<BYTE>(second.begin(), second.begin() + 64),
              std::vector<BYTE>(file.frames[1].indices.begin(), file.frames[1].indices.begin() + 64))
        << "the rows before the cut";
    // The full frame holds 1024 random 4-bit indices, about 512 bytes of information, so 200 bytes
    // can't reach the last two rows.
    EXPECT_EQ(std::vector<BYTE>(second.end() - 64, second.end()), std::vector<BYTE>(64, 0)) << "the rows after it";
}

// A control extension applies to the frame after it, but a comment in between cancels it. The
// first frame keeps its values, the second loses them, the third has none, and the fourth gives a
// delay of 0.
TEST(GifStreams, ControlExtensionsAndWhatCancelsThem)
{
    GifFile file;
    file.width = 8;
    file.height = 8;
    file.globalBits = 2;
    file.globalPalette = RampPalette(4);
    file.background = 2;
    auto frame = [](std::optional<GifControl> control, bool comment) {
        GifFrame f;
        f.width = 2;
        f.height = 2;
        f.indices = {0, 1, 2, 3};
        f.lzw = {.minCodeSize = 2};
        f.control = control;
        f.commentAfterControl = comment;
        return f;
    };
    // The second control has values unlike the defaults in disposal, delay and transparency, so it
    // would show if the comment failed to cancel it.
    file.frames = {frame(GifControl{3, true, 7, 2}, false), frame(GifControl{2, false, 5, 1}, true),
                   frame(std::nullopt, false), frame(GifControl{1, false, 0, -1}, false)};
    MemorySource source(BuildGif(file));
    CImgDecoder2 decoder;
    IMGINFO info;
    ASSERT_FALSE(Caught([&] { decoder.GetImageInfo(&source, &info); }));
    EXPECT_EQ(info.layerCount, 4);
    EXPECT_EQ(info.background, static_cast<int>(RGB(2, 253, 6))) << "entry 2 of the global table";
    struct Expected {
        int disposal, userInput, delay, transparent;
    };
    // The middle two rows are the defaults: disposal 0, no user input, delay 100, no transparent
    // index. The last row shows that a written delay of 0 stays 0 and is not replaced by 100.
    const Expected expected[] = {{3, 1, 7, 2}, {0, 0, 100, -1}, {0, 0, 100, -1}, {1, 0, 0, -1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        IMGLAYER layer;
        // Asked one by one on the source that GetImageInfo has already read, so each call must
        // find its frame wherever the previous call left the position.
        ASSERT_FALSE(Caught([&] { decoder.GetImageLayerInfo(&source, &layer, i); }));
        EXPECT_EQ(layer.disposal, expected[i].disposal);
        EXPECT_EQ(layer.userInput, expected[i].userInput);
        EXPECT_EQ(layer.delay, expected[i].delay);
        EXPECT_EQ(layer.transparent, expected[i].transparent);
        EXPECT_EQ(layer.layerRect, CRect(0, 0, 2, 2));
        EXPECT_EQ(layer.bytesPerPixel, 1);
    }
    // An index past the frames leaves the record as it was.
    IMGLAYER untouched;
    // A mark that differs from the delays in the file and from the default, so any write to the
    // record would show.
    untouched.delay = 1234;
    ASSERT_FALSE(Caught([&] { decoder.GetImageLayerInfo(&source, &untouched, 4); }));
    EXPECT_EQ(untouched.delay, 1234);
}

TEST(GifStreams, WithoutAGlobalTableTheBackgroundIsWhite)
{
    GifFile file = OneFrame(2, 1, {0, 1}, {.minCodeSize = 2});
    // The colours move to the frame, which then has the only table in the file.
    file.globalPalette.clear();
    file.frames[0].localPalette = RampPalette(4);
    file.frames[0].localBits = 2;
    MemorySource source(BuildGif(file));
    CImgDecoder2 decoder;
    IMGINFO info;
    ASSERT_FALSE(Caught([&] { decoder.GetImageInfo(&source, &info); }));
    EXPECT_EQ(info.background, 0xFFFFFF);
    // The file's record describes the global table alone; the frame's own table appears only on
    // the layer, checked below.
    EXPECT_EQ(info.palette.count, 0);
    CImgInfo imgInfo;
    Layers layers;
    LoadAll(BuildGif(file), &imgInfo, &layers);
    ASSERT_EQ(layers.count, 1);
    EXPECT_EQ(layers[0]->m_image.m_palette->count, 4) << "the frame carries its own table";
    // The ramp's green falls by one for each entry: 254 for entry 1, as it was 253 for entry 2 in
    // the test above.
    EXPECT_EQ(layers[0]->m_image.m_palette->entries[1].peGreen, 254);
}

// The expected error includes its place numbers, so a stream rejected at a different step fails
// the row.
struct ErrorRow {
    const char *name;
    Bytes bytes;
    Error expected;
};

// Takes the file by value, so the shared one stays good for the later rows. The data goes in
// unchecked and must bring its own code size byte and closing zero.
Bytes WithFrameData(GifFile file, Bytes data)
{
    file.frames[0].data = std::move(data);
    return BuildGif(file);
}

// Each row breaks one thing in a file that otherwise decodes, which ties the error to that single
// change.
TEST(GifStreams, BadStreamsRaiseTheirPlaces)
{
    const GifFile one = OneFrame(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, {.minCodeSize = 2});
    const Bytes good = BuildGif(one);
    Bytes badSignature = good;
    // Index 4 is the digit after "GIF8". 7 and 9 are accepted there, and this gives GIF88a.
    badSignature[4] = '8';
    Bytes gif87 = good;
    gif87[4] = '7';
    // Signature 6 and screen descriptor 7 make 13, and four colours of 3 bytes make 12, so the cut
    // falls where the first block would begin.
    Bytes noFrame(good.begin(), good.begin() + 13 + 12);   // header, screen, a 4-entry table
    noFrame.push_back(0x3B);
    Bytes unknownBlock(good.begin(), good.begin() + 13 + 12);
    unknownBlock.push_back(0x99);

    // Codes at width 3 after a clear (4): 1, then 7, which is neither defined
    // nor the code being defined (6).
    LzwCodeWriter undefined(2);
    // With code size 2 the clear code is 4, the end code is 5 and the first free entry is 6. The 1
    // after the clear defines nothing yet, so when 7 arrives the table is still waiting for 6.
    undefined.Put(4);
    undefined.Put(1);
    undefined.Put(7);
    undefined.Put(5);
    Bytes undefinedData = {2};
    Bytes undefinedBlocks = SubBlocks(undefined.Finish());
    undefinedData.insert(undefinedData.end(), undefinedBlocks.begin(), undefinedBlocks.end());

    LzwCodeWriter first(2);
    first.Put(4);
    // Entry 6 would normally be built from the string before it, so even the next free code is an
    // error in this position.
    first.Put(6);   // the first code after a clear has no previous string
    Bytes firstData = {2};
    Bytes firstBlocks = SubBlocks(first.Finish());
    firstData.insert(firstData.end(), firstBlocks.begin(), firstBlocks.end());

    // Code size 12 is one more than the largest size decoded above. A file that simply stops
    // before its first frame gives the same place as one with a proper trailer.
    const ErrorRow rows[] = {
        {"not GIF8?a", badSignature, MakeError(IDS_ERR_BAD_IMAGE_DATA, 38003, 33, 1)},
        {"too short for a signature", Bytes(good.begin(), good.begin() + 5), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38003, 33, 1)},
        {"an unknown block before the first frame", unknownBlock, MakeError(IDS_ERR_BAD_IMAGE_DATA, 38003, 33, 31)},
        {"no frame", noFrame, MakeError(IDS_ERR_BAD_IMAGE_DATA, 38003, 33, 32)},
        {"no frame, the file ends", Bytes(good.begin(), good.begin() + 13), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38003, 33, 32)},
        {"code size 12", WithFrameData(one, {12, 2, 0xFF, 0xFF, 0}), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38003, 64, 3)},
        {"a code without an entry", WithFrameData(one, undefinedData), MakeError(IDS_ERR_BAD_IMAGE_DATA, 38003, 64, 1)},
        {"a table code first after a clear", WithFrameData(one, firstData),
         MakeError(IDS_ERR_BAD_IMAGE_DATA, 38003, 64, 1)},
    };
    for (const ErrorRow &row : rows) {
        SCOPED_TRACE(row.name);
        MemorySource source(row.bytes);
        CImgDecoder2 decoder;
        CImgInfo info;
        CImgLayer **layers = nullptr;
        auto error = Caught([&] { decoder.LoadImages(&source, &info, &layers, 100); });
        EXPECT_EQ(Describe(error), Describe(row.expected));
        // After an error no array is handed out, so the caller has nothing to free.
        EXPECT_EQ(layers, nullptr);
    }
    // GIF87a and a block after the last frame are fine.
    for (const Bytes &bytes : {gif87, [&] { Bytes b = good; b.back() = 0x99; return b; }()})
        EXPECT_EQ(DecodedIndices(bytes), one.frames[0].indices);
}

} // namespace
