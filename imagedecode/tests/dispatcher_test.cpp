// The format dispatcher: file types from the first bytes, and the decode it
// starts, forwards and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/test/memory.h"
#include "imagedecode/tests/gif_writer.h"
#include "imagedecode/tests/test_support.h"

namespace {

using pixread_test::Bytes;
using pixread_test::Caught;
using pixread_test::Describe;
using pixread_test::MakeError;
using pixread_test::Error;
using pixread_test::MemorySource;

// size bytes of filler (0x55, which starts nothing) with the given bytes
// laid in at their offsets.
Bytes Laid(int size, std::vector<std::pair<int, Bytes>> parts)
{
    // Parts go in by offset with no range check, so offset plus length must stay within size: in a
    // 540-byte buffer the four PICT bytes at 522 end at 526. Later parts overwrite earlier ones
    // where they overlap.
    Bytes bytes(static_cast<size_t>(size), 0x55);
    for (auto &[offset, part] : parts)
        std::copy(part.begin(), part.end(), bytes.begin() + offset);
    return bytes;
}

// One input and the type it should be detected as. The refusal test below reuses the struct for
// its name and bytes only and leaves type at 0.
struct TypeRow {
    const char *name;
    Bytes bytes;
    int type;
};

TEST(Dispatcher, FileTypeFromTheFirstBytes)
{
    // These bytes count only at offset 522, which is where the PICT rows lay them in.
    const Bytes pict = {0x00, 0x11, 0x02, 0xFF};
    // Many rows pair a match with a near miss, so that each condition is pinned from both sides.
    // The EPS rows carry two four-byte words at offset 20, the preview's offset and then its
    // length. Either one being zero drops the type: offset 0 with length 9 is unknown, and so is a
    // nonzero offset with length 0. Other rows fix the precedence: 600 zero bytes are taken as
    // WBMP, and a JPEG start wins over a PICT mark at 522.
    const TypeRow rows[] = {
        {"BMP", Laid(64, {{0, {'B', 'M'}}}), FILETYPE_BMP},
        {"GIF87a", Laid(64, {{0, {'G', 'I', 'F', '8', '7', 'a'}}}), FILETYPE_GIF},
        {"GIF8 alone", Laid(64, {{0, {'G', 'I', 'F', '8'}}}), FILETYPE_GIF},
        {"TIFF little-endian", Laid(64, {{0, {0x49, 0x49, 0x2A, 0x00}}}), FILETYPE_TIFF},
        {"TIFF big-endian", Laid(64, {{0, {0x4D, 0x4D, 0x00, 0x2A}}}), FILETYPE_TIFF},
        {"JPEG", Laid(64, {{0, {0xFF, 0xD8, 0xFF, 0xE0}}}), FILETYPE_JPEG},
        {"PNG", Laid(64, {{0, {0x89, 'P', 'N', 'G'}}}), FILETYPE_PNG},
        {"EPS with its preview", Laid(64, {{0, {0xC5, 0xD0, 0xD3, 0xC6}}, {20, {0, 0, 1, 0, 0, 0, 0, 9}}}), FILETYPE_EPS},
        {"EPS, other byte order", Laid(64, {{0, {0xC6, 0xD3, 0xD0, 0xC5}}, {20, {7, 0, 0, 0, 0, 2, 0, 0}}}), FILETYPE_EPS},
        {"EPS without a preview offset", Laid(64, {{0, {0xC5, 0xD0, 0xD3, 0xC6}}, {20, {0, 0, 0, 0, 0, 0, 0, 9}}}),
         FILETYPE_UNKNOWN},
        {"EPS without a preview length", Laid(64, {{0, {0xC5, 0xD0, 0xD3, 0xC6}}, {20, {1, 0, 0, 0, 0, 0, 0, 0}}}),
         FILETYPE_UNKNOWN},
        {"EPS cut before its preview words", {0xC5, 0xD0, 0xD3, 0xC6, 0, 0}, FILETYPE_UNKNOWN},
        {"PCX", Laid(64, {{0, {0x0A, 0x05, 0x01}}}), FILETYPE_PCX},
        {"PGM plain", Laid(64, {{0, {'P', '2'}}}), FILETYPE_PGM},
        {"PGM raw", Laid(64, {{0, {'P', '5'}}}), FILETYPE_PGM},
        {"PPM is not PGM", Laid(64, {{0, {'P', '6'}}}), FILETYPE_UNKNOWN},
        {"WBMP", Laid(64, {{0, {0x00, 0x60}}}), FILETYPE_WBMP},
        {"not WBMP: bit 7 of the second byte", Laid(64, {{0, {0x00, 0x80}}}), FILETYPE_UNKNOWN},
        {"600 zero bytes are WBMP, not PICT", Bytes(600, 0), FILETYPE_WBMP},
        {"PICT in 541 bytes", Laid(541, {{522, pict}}), FILETYPE_PICT},
        {"PICT in 540 bytes is too short", Laid(540, {{522, pict}}), FILETYPE_UNKNOWN},
        {"PICT, second form", Laid(600, {{522, {0x00, 0x11, 0x01}}}), FILETYPE_PICT},
        {"PICT, third form", Laid(600, {{522, {0x11, 0x01, 0x01, 0x00}}}), FILETYPE_PICT},
        {"JPEG before PICT", Laid(600, {{0, {0xFF, 0xD8, 0xFF}}, {522, pict}}), FILETYPE_JPEG},
        {"one byte 0x00: the missing byte counts as 0", {0x00}, FILETYPE_WBMP},
        {"one byte", {'B'}, FILETYPE_UNKNOWN},
        {"two bytes BM", {'B', 'M'}, FILETYPE_BMP},
        {"three bytes of JPEG", {0xFF, 0xD8, 0xFF}, FILETYPE_JPEG},
        {"three bytes GIF", {'G', 'I', 'F'}, FILETYPE_UNKNOWN},
        {"three bytes of PCX", {0x0A, 0x00, 0x01}, FILETYPE_PCX},
        {"empty", {}, FILETYPE_UNKNOWN},
    };
    for (const TypeRow &row : rows) {
        SCOPED_TRACE(row.name);
        MemorySource source(row.bytes);
        // Detection starts from the middle, byte 32 of 64, because a detector that simply rewound
        // to 0 would pass the position check if it began there.
        if (!row.bytes.empty())
            source.Seek(static_cast<int>(row.bytes.size()) / 2, 0);
        const int position = source.Tell();
        EXPECT_EQ(CDecoderBase2::GetFileType(&source), row.type);
        EXPECT_EQ(source.Tell(), position) << "the position is restored";
    }
}

// The read counter shows that the empty source is turned down before any byte is asked for, and a
// null source is answered with a type instead of an error.
TEST(Dispatcher, NoSourceOrAnEmptyOneIsNotRead)
{
    EXPECT_EQ(CDecoderBase2::GetFileType(nullptr), FILETYPE_UNKNOWN);
    MemorySource empty({});
    EXPECT_EQ(CDecoderBase2::GetFileType(&empty), FILETYPE_UNKNOWN);
    EXPECT_EQ(empty.reads, 0);
}

// The dispatcher with its steps in view.
class VisibleDecoder : public CImgDecoder2 {
public:
    // Counts each EndDecode, whether it comes from the engine's own cleanup or from CallEndDecode,
    // since both go through the virtual override.
    int ends = 0;
    // The wrappers open up the protected steps so that a test can call them outside a load. They
    // use layer 0 and, for DoDecode, the ordinary decode that is not fast.
    void CallLayerInfo(DecodeSource *source, IMGLAYER *layer) { LayerInfo(source, layer, 0); }
    void CallDoDecode(DecodeSource *source, IMGLAYER *layer) { DoDecode(source, layer, 0, 0); }
    void CallEndDecode() { EndDecode(); }

protected:
    void EndDecode() override
    {
        // Counted before forwarding, so the call is on record even if the base class were to
        // raise.
        ++ends;
        CImgDecoder2::EndDecode();
    }
};

// A recognised type without a decoder gets the same error as unknown bytes. The start fails, yet
// the decode must still be ended, exactly once.
TEST(Dispatcher, TypesWithoutADecoderAreRefusedAfterTheDecodeEnds)
{
    const TypeRow rows[] = {
        {"unknown", Laid(64, {}), 0},
        {"TIFF", Laid(64, {{0, {0x49, 0x49, 0x2A, 0x00}}}), 0},
        {"EPS", Laid(64, {{0, {0xC5, 0xD0, 0xD3, 0xC6}}, {20, {1, 0, 0, 0, 1, 0, 0, 0}}}), 0},
        {"PICT", Laid(600, {{522, {0x00, 0x11, 0x02, 0xFF}}}), 0},
        {"PCX", Laid(64, {{0, {0x0A, 0x05, 0x01}}}), 0},
        {"PGM", Laid(64, {{0, {'P', '5'}}}), 0},
    };
    for (const TypeRow &row : rows) {
        SCOPED_TRACE(row.name);
        MemorySource source(row.bytes);
        // A new decoder for each row starts the count of ends at 0 and carries no state over from
        // the row before.
        VisibleDecoder decoder;
        CImgInfo info;
        CImgLayer **layers = nullptr;
        auto error = Caught([&] { decoder.LoadImages(&source, &info, &layers, 100); });
        EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101)));
        EXPECT_EQ(decoder.ends, 1) << "the failed decode was ended";
        IMGLAYER layer;
        // Calling a step directly shows what the failed start left behind: the error is the one a
        // decoder gives that has never started, as StepsWithoutADecodeInProgress checks.
        error = Caught([&] { decoder.CallLayerInfo(&source, &layer); });
        EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_OPERATION_FAILED, 38000, 39, 101)))
            << "no decoder is held afterwards";
    }
}

TEST(Dispatcher, ADecoderThatCannotBeMadeIsOutOfMemory)
{
    // The inputs are a GIF, a JPEG, a BMP, a PNG and a WBMP start, the types that do lead to a
    // format decoder.
    for (const Bytes &bytes : {Laid(64, {{0, {'G', 'I', 'F', '8', '9', 'a'}}}), Laid(64, {{0, {0xFF, 0xD8, 0xFF}}}),
                               Laid(64, {{0, {'B', 'M'}}}), Laid(64, {{0, {0x89, 'P', 'N', 'G'}}}),
                               Laid(64, {{0, {0x00, 0x00}}})}) {
        // Source and decoder are built before the failure is armed, since an allocation of theirs
        // would otherwise use it up.
        MemorySource source(bytes);
        CImgDecoder2 decoder;
        IMGINFO info;
        auto error = Caught([&] {
            // The next allocation is the format decoder's.
            handset::test::FailNextAllocationsOnThisThread(1);
            decoder.GetImageInfo(&source, &info);
        });
        // Disarmed before the checks, because a failure still pending would strike the strings
        // that Describe builds and hide the real result.
        handset::test::FailNextAllocationsOnThisThread(0);
        EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_OUT_OF_MEMORY, 38000, 39, 102)));
    }
}

TEST(Dispatcher, StepsWithoutADecodeInProgress)
{
    VisibleDecoder decoder;
    MemorySource source({});
    IMGLAYER layer;
    EXPECT_EQ(Describe(Caught([&] { decoder.CallLayerInfo(&source, &layer); })),
              Describe(MakeError(IDS_ERR_OPERATION_FAILED, 38000, 39, 101)));
    EXPECT_EQ(Describe(Caught([&] { decoder.CallDoDecode(&source, &layer); })),
              Describe(MakeError(IDS_ERR_OPERATION_FAILED, 38000, 39, 101)));
    // Ending must be harmless without a decode, unlike the two steps above, because cleanup can
    // run when no format decoder was ever made.
    EXPECT_FALSE(Caught([&] { decoder.CallEndDecode(); })) << "ending nothing does nothing";
}

// A caller's own source that gives its bytes up to limit and raises its own
// error from any read that starts there.
class RaisingSource : public MemorySource {
public:
    RaisingSource(Bytes bytes, int limit) : MemorySource(std::move(bytes)), limit_(limit) {}
    int Read(void *buffer, int count) override
    {
        // A read that spans the limit is cut short, and the one after it raises. With limit 40, a
        // read of 16 bytes at position 32 gives 8, and the next starts at 40 and raises.
        const int position = Tell();
        if (count > 0 && position >= limit_)
            ThrowException(new CYxException(IDS_ERR_GENERAL, 7, 7, 7));
        return MemorySource::Read(buffer, std::min(count, limit_ - position));
    }

private:
    int limit_;
};

TEST(Dispatcher, ASourceThatRaisesEndsTheDecodeAsItsFormatSays)
{
    pixread_test::TempFolder folder;
    // The fixed seed keeps the plasma picture the same from run to run.
    pixread_test::Shell("convert -seed 3 -size 96x64 plasma:fractal " + folder.Path("p.jpg"));
    const Bytes jpeg = pixread_test::ReadFile(folder.Path("p.jpg"));
    // Stops the test when the conversion produced no usable file; the limits below need a JPEG
    // long enough for byte 40 to lie in the header and three quarters of the length in the scan.
    ASSERT_GT(jpeg.size(), 1000u);
    pixread_test::GifFile file;
    file.width = file.height = 32;
    file.globalBits = 4;
    file.globalPalette = pixread_test::RampPalette(16);
    pixread_test::GifFrame frame;
    frame.width = frame.height = 32;
    // The indices run 0, 7, 14, 5, 12 and so on, and pass through all 16 palette entries before
    // they repeat.
    for (int i = 0; i < 32 * 32; ++i)
        frame.indices.push_back(static_cast<BYTE>(i * 7 % 16));
    frame.lzw.minCodeSize = 4;
    // Two equal frames put the cut, 40 bytes before the end, into the second one, so the error
    // arrives when a first layer already exists and has to be given up.
    file.frames = {frame, frame};
    const Bytes gif = pixread_test::BuildGif(file);

    // The rows refer to jpeg and gif without copying them, so both must outlive the table. An
    // error of nullopt means that the load has to succeed.
    struct Row {
        const char *name;
        const Bytes &bytes;
        int limit;
        std::optional<Error> error;
    };
    const Row rows[] = {
        // Detection never raises: the source has no type.
        {"while the type is detected", jpeg, 0, MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101)},
        // Inside libjpeg the error becomes its read error, and leaves
        // libjpeg through the decoder's landing, not through its C frames.
        {"in the JPEG header", jpeg, 40, MakeError(IDS_ERR_BAD_IMAGE_DATA, 38002, 42, 2)},
        {"in the JPEG scan: the rows read so far", jpeg, static_cast<int>(jpeg.size() * 3 / 4), std::nullopt},
        // The other decoders pass the source's own error on.
        {"in the second GIF frame", gif, static_cast<int>(gif.size()) - 40, MakeError(IDS_ERR_GENERAL, 7, 7, 7)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RaisingSource source(row.bytes, row.limit);
        CImgDecoder2 decoder;
        CImgInfo info;
        pixread_test::Layers layers;
        const auto error = Caught([&] { decoder.LoadImages(&source, &info, layers.Out(), nullptr, nullptr); });
        EXPECT_EQ(Describe(error), Describe(row.error));
        if (error) {
            // No partial result is handed out, not even the first GIF frame that was complete.
            EXPECT_EQ(layers.Array(), nullptr);
        } else {
            // The number of layers comes back in the info, so it is passed on to the holder before
            // the layers are looked at.
            layers.count = info.m_layerCount;
            ASSERT_EQ(layers.count, 1);
            EXPECT_NE(layers[0]->m_image.m_bits, nullptr);
        }
    }

    // With limit 0 the very first read raises, and the start at 5 makes a restored position
    // distinguishable from a rewound one.
    RaisingSource raising(jpeg, 0);
    raising.Seek(5, 0);
    EXPECT_EQ(CDecoderBase2::GetFileType(&raising), FILETYPE_UNKNOWN);
    EXPECT_EQ(raising.Tell(), 5) << "the position is restored";
}

// A caller's own source that raises its own error from Tell or Seek, once
// armed.
class PositionRaisingSource : public MemorySource {
public:
    // The flags are fixed at construction, so the first call of a chosen method already raises.
    PositionRaisingSource(Bytes bytes, bool tell, bool seek)
        : MemorySource(std::move(bytes)), tell_(tell), seek_(seek)
    {
    }
    int Tell() override
    {
        if (tell_)
            ThrowException(new CYxException(IDS_ERR_GENERAL, 7, 7, 7));
        return MemorySource::Tell();
    }
    int Seek(int offset, int origin) override
    {
        if (seek_)
            ThrowException(new CYxException(IDS_ERR_GENERAL, 7, 7, 7));
        return MemorySource::Seek(offset, origin);
    }

private:
    bool tell_, seek_;
};

TEST(Dispatcher, DetectionNeverRaisesWhateverCallOfTheSourceRaises)
{
    // The bytes have a GIF start, which would be detected if the calls worked, so an unknown type
    // can only come from the raised error.
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    struct Row {
        const char *name;
        bool tell, seek;
    };
    const Row rows[] = {{"Tell", true, false}, {"Seek", false, true}, {"both", true, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PositionRaisingSource source(gif, row.tell, row.seek);
        int type = -1;
        // The assignment happens inside the lambda: an error that escaped would skip it and leave
        // type at -1. The position is not checked here, since Tell itself may raise.
        EXPECT_FALSE(Caught([&] { type = CDecoderBase2::GetFileType(&source); }));
        EXPECT_EQ(type, FILETYPE_UNKNOWN);
    }
}

} // namespace
