// The engine's public operations over a scripted format decoder: every
// failure point ends the decode once and leaves nothing behind; output sizes
// and the preview's fit; the undecoded-layer rule.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "handset/test/device.h"
#include "handset/test/gdi.h"
#include "handset/test/memory.h"
#include "imagedecode/decode_error.h"
#include "imagedecode/tests/test_support.h"

namespace {

using pixread_test::Caught;
using pixread_test::Describe;
using pixread_test::Error;
using pixread_test::MakeError;

// Where the script makes the decode fail.
enum class Fail { None, Start, LayerInfo, DoDecode, Create, LayerArray, LayerObject };

// Describes one fake picture and at most one failure. The defaults are a 64x48 image with a single
// layer that covers it, so a test names only the fields that differ. An empty layers list makes a
// picture with layer count 0.
struct Script {
    CSize imageSize{64, 48};
    std::vector<CRect> layers{CRect(0, 0, 64, 48)};
    int bytesPerPixel = 3;
    Fail fail = Fail::None;
    // For LayerObject this is the layer whose object cannot be allocated. The failure is armed at
    // the end of the layer before it, so the value must be at least 1.
    int failAt = 0;   // the layer index for the per-layer failures
};

// Marks errors raised by the fake itself, which keeps them apart from the engine's own, expected
// below with 30001.
constexpr DWORD kFakeComponent = 39999;

// A format decoder that follows a script and keeps a journal of its steps.
class FakeDecoder : public CDecoderBase2 {
public:
    explicit FakeDecoder(Script script) : script_(std::move(script)) {}

    // One entry per step in call order: "start", "layer 1", "decode 0 fast", "end". An entry is
    // written before the step can fail, so a failing step is in the journal too.
    std::vector<std::string> journal;
    // Copies of the records, so they can be examined after the load. The pointers in them still
    // refer to the bitmap of the layer.
    std::vector<IMGLAYER> decoded;   // the records DoDecode received
    int endDecodes = 0;

protected:
    // The info record is optional and is skipped when null. The allocation failure is armed as the
    // very last act, because the journal entry allocates as well and would otherwise take the
    // failure meant for the engine.
    void StartDecode(DecodeSource *, IMGINFO *info) override
    {
        journal.push_back("start");
        if (script_.fail == Fail::Start)
            pixread::RaiseDecodeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 1, 0);
        if (info) {
            info->format = FILETYPE_GIF;
            info->size = script_.imageSize;
            // The engine learns the number of layers only from here, so the size of the script's
            // list decides how many it asks for.
            info->layerCount = static_cast<int>(script_.layers.size());
            info->background = 0x123456;
            info->bitsPerPixel = 8;
        }
        // The next allocation is the layer array.
        if (script_.fail == Fail::LayerArray)
            handset::test::FailNextAllocationsOnThisThread(1);
    }
    void LayerInfo(DecodeSource *, IMGLAYER *layer, int index) override
    {
        journal.push_back("layer " + std::to_string(index));
        // The layer index travels as the last number of the error, which lets a test see which
        // layer failed: index 2 gives code 2, detail 2.
        if (script_.fail == Fail::LayerInfo && index == script_.failAt)
            pixread::RaiseDecodeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 2, static_cast<DWORD>(index));
        layer->layerRect = script_.layers[static_cast<size_t>(index)];
        layer->bytesPerPixel = script_.bytesPerPixel;
        // The delay differs by layer, 10 for layer 0 and 12 for layer 2, while disposal and the
        // transparent index are the same for each.
        layer->delay = 10 + index;
        layer->disposal = 2;
        layer->transparent = 7;
        // The engine creates the layer's bitmap after it has the layer's info and before DoDecode,
        // so arming here hits the bitmap of exactly this layer.
        if (script_.fail == Fail::Create && index == script_.failAt)
            handset::test::FailNextGdiCalls(handset::test::GdiCall::CreateDIBSection, 1);
    }
    // The record is stored before any failure is raised. The allocation failure for the next
    // layer's object comes last, after the journal and the list have grown, so that neither of
    // them consumes it. With failAt 2 it is armed at the end of decode 1.
    void DoDecode(DecodeSource *, IMGLAYER *layer, int index, int fast) override
    {
        journal.push_back("decode " + std::to_string(index) + (fast ? " fast" : ""));
        decoded.push_back(*layer);
        if (script_.fail == Fail::DoDecode && index == script_.failAt)
            pixread::RaiseDecodeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 3, static_cast<DWORD>(index));
        // The next allocation is the next layer's object.
        if (script_.fail == Fail::LayerObject && index + 1 == script_.failAt)
            handset::test::FailNextAllocationsOnThisThread(1);
    }
    void EndDecode() override
    {
        journal.push_back("end");
        ++endDecodes;
    }

private:
    Script script_;
};

// Shared by the full load and the preview: a script with one failure and the error that must reach
// the caller.
struct FailureRow {
    const char *name;
    Script script;
    Error expected;
};

// Each row stops the load at a different point. Whatever the point, the error must come through
// unchanged, the decode must end once and as the last step, and outputs and bitmaps must be as if
// nothing had been loaded.
TEST(Engine, EveryFailureEndsTheDecodeOnceAndLeavesNothing)
{
    // With three layers a failure can come at the first, when nothing is made yet, or later, when
    // finished layers have to be deleted.
    const std::vector<CRect> three = {CRect(0, 0, 64, 48), CRect(8, 8, 24, 24), CRect(0, 0, 10, 10)};
    // The engine's own failures share 30001 and 144 and differ in the last number: 2 without a
    // layer, 3 for the layer array, 4 for a layer object. The fake's errors carry its component
    // and the code of the step instead.
    const FailureRow rows[] = {
        {"start", {.fail = Fail::Start}, MakeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 1, 0)},
        {"no layer", {.layers = {}}, MakeError(IDS_ERR_NO_IMAGE, 30001, 144, 2)},
        {"layer info 0", {.layers = three, .fail = Fail::LayerInfo, .failAt = 0},
         MakeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 2, 0)},
        {"layer info 2", {.layers = three, .fail = Fail::LayerInfo, .failAt = 2},
         MakeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 2, 2)},
        {"decode 1", {.layers = three, .fail = Fail::DoDecode, .failAt = 1},
         MakeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 3, 1)},
        {"create 1", {.layers = three, .fail = Fail::Create, .failAt = 1}, MakeError(IDS_ERR_OUT_OF_MEMORY)},
        {"layer array", {.layers = three, .fail = Fail::LayerArray}, MakeError(IDS_ERR_OUT_OF_MEMORY, 30001, 144, 3)},
        {"layer object 2", {.layers = three, .fail = Fail::LayerObject, .failAt = 2},
         MakeError(IDS_ERR_OUT_OF_MEMORY, 30001, 144, 4)},
    };
    // An empty source is enough, since the fake decoder does not read it.
    pixread_test::MemorySource source({});
    for (const FailureRow &row : rows) {
        SCOPED_TRACE(row.name);
        const int gdiBaseline = handset::test::GdiObjectCount();
        FakeDecoder decoder(row.script);
        CImgInfo info;
        // The outputs start with values that cannot be mistaken for reset ones, 99 and a non-null
        // pointer, so the checks below prove that the load cleared them.
        info.m_background = 99;
        info.m_layerCount = 99;
        CImgLayer **layers = reinterpret_cast<CImgLayer **>(1);
        // Half of the 64x48 image, so layer 1, 16x16, becomes 8x8 and is really decoded. If it
        // rounded down to 0, DoDecode would be skipped and the failures armed or raised there
        // would not happen.
        CSize size(32, 24);
        auto error = Caught([&] { decoder.LoadImages(&source, &info, &layers, &size, nullptr); });
        // Both failures are withdrawn before anything else runs, since one left unused would
        // strike the checks or a later row.
        handset::test::FailNextAllocationsOnThisThread(0);
        handset::test::FailNextGdiCalls(handset::test::GdiCall::CreateDIBSection, 0);
        EXPECT_EQ(Describe(error), Describe(row.expected));
        EXPECT_EQ(decoder.endDecodes, 1);
        EXPECT_EQ(decoder.journal.back(), "end");
        EXPECT_EQ(layers, nullptr);
        EXPECT_EQ(info.m_background, -1) << "the info is reset";
        EXPECT_EQ(info.m_layerCount, 0);
        EXPECT_EQ(handset::test::GdiObjectCount(), gdiBaseline) << "the layers made so far are deleted";
    }
}

// The percent form fails on the same missing layer as the size form but gives 146 where that one
// gives 144, so the error tells which form was called.
TEST(Engine, PercentFormReportsItsOwnPlace)
{
    FakeDecoder decoder({.layers = {}});
    pixread_test::MemorySource source({});
    CImgInfo info;
    CImgLayer **layers = nullptr;
    auto error = Caught([&] { decoder.LoadImages(&source, &info, &layers, 50); });
    EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_NO_IMAGE, 30001, 146, 2)));
    EXPECT_EQ(decoder.endDecodes, 1);
}

TEST(Engine, PreviewFailuresFreeThePictureAndEndTheDecode)
{
    // There are no rows for a layer array or layer object, because the preview fills the one
    // picture the caller passes in. The failures use failAt 0, the first layer.
    const FailureRow rows[] = {
        {"start", {.fail = Fail::Start}, MakeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 1, 0)},
        {"no layer", {.layers = {}}, MakeError(IDS_ERR_NO_IMAGE, 30001, 72, 2)},
        {"layer info", {.fail = Fail::LayerInfo}, MakeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 2, 0)},
        {"create", {.fail = Fail::Create}, MakeError(IDS_ERR_OUT_OF_MEMORY)},
        {"decode", {.fail = Fail::DoDecode}, MakeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 3, 0)},
    };
    pixread_test::MemorySource source({});
    for (const FailureRow &row : rows) {
        SCOPED_TRACE(row.name);
        const int gdiBaseline = handset::test::GdiObjectCount();
        FakeDecoder decoder(row.script);
        CImgData image;
        // The picture already holds a bitmap, made after the baseline was taken. The count can
        // return to the baseline only if this old bitmap is freed as well, even when the start
        // itself fails.
        image.Create(3, 3, 1, FALSE);
        // The 64x48 layer fits into 16x16 as 16x12, which is not empty, so the rows for create and
        // decode do reach those steps.
        auto error = Caught([&] { decoder.LoadPreview(&source, &image, CSize(16, 16)); });
        handset::test::FailNextGdiCalls(handset::test::GdiCall::CreateDIBSection, 0);
        EXPECT_EQ(Describe(error), Describe(row.expected));
        EXPECT_EQ(decoder.endDecodes, 1);
        EXPECT_EQ(image.m_bits, nullptr);
        EXPECT_EQ(image.m_size, CSize(0, 0));
        EXPECT_EQ(handset::test::GdiObjectCount(), gdiBaseline);
    }
}

// Each public call opens and closes a decode of its own. The second call starts again instead of
// using what the first one found out.
TEST(Engine, InfoAndLayerInfoRunOneBracket)
{
    FakeDecoder decoder({.layers = {CRect(0, 0, 4, 4), CRect(1, 1, 3, 3)}});
    pixread_test::MemorySource source({});
    IMGINFO info;
    ASSERT_FALSE(Caught([&] { decoder.GetImageInfo(&source, &info); }));
    IMGLAYER layer;
    ASSERT_FALSE(Caught([&] { decoder.GetImageLayerInfo(&source, &layer, 1); }));
    // The info call asks for no layer, and the layer call goes straight to index 1 without
    // visiting layer 0.
    EXPECT_EQ(decoder.journal, (std::vector<std::string>{"start", "end", "start", "layer 1", "end"}));
    EXPECT_EQ(layer.layerRect, CRect(1, 1, 3, 3));

    FakeDecoder failing({.fail = Fail::LayerInfo});
    auto error = Caught([&] { failing.GetImageLayerInfo(&source, &layer, 0); });
    EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_BAD_IMAGE_DATA, kFakeComponent, 2, 0)));
    // The end follows a failed layer step as well, so the decoder can be used again without
    // cleanup by the caller.
    EXPECT_EQ(failing.journal, (std::vector<std::string>{"start", "layer 0", "end"}));
}

// One layer, the way its size is asked for, and the result. The size and crop fields count only
// when their flags are set; otherwise the call gets null in their place.
struct SizeRow {
    const char *name;
    CSize imageSize;
    CRect layer;
    int percent;        // the percent form when above INT_MIN
    bool withSize;
    CSize size;
    bool withCrop;
    CRect crop;
    CSize expected;     // (0,0): undecoded
    CRect decodedRect;
    std::optional<Error> error;
};

// Chosen as a marker because the table also needs 0 and negative values as real percentages.
constexpr int kSizeForm = INT_MIN;

// A result that rounds to 0 in a side, a crop outside the layer and a zero or negative request are
// no errors: the layer stays undecoded. Oversized results are errors, so the products must not
// wrap: 60000 at 5000000 percent is a product of 300,000,000,000 and a width of 3,000,000,000,
// past INT_MAX. At 65535 times 65535 the product passes INT_MAX too, but the final width is a
// valid 65535.
TEST(Engine, OutputSizes)
{
    // Sizes are rounded down: 50 percent of 101x51 is 50x25, and 99 percent of 1 is 0. A requested
    // size is for the whole image, and a layer or crop takes its share of it. Thus 640x480 into
    // 80x60 is one eighth, and a 320x240 crop gives 40x30. A 3x3 frame of a 1000x1000 image asked
    // for at 100x100 gives 3 * 100 / 1000, which is 0. A crop without a size keeps its own scale,
    // 20x40.
    const SizeRow rows[] = {
        {"half of 101x51", {101, 51}, {0, 0, 101, 51}, 50, false, {}, false, {}, {50, 25}, {0, 0, 101, 51}, {}},
        {"own size", {640, 480}, {0, 0, 640, 480}, kSizeForm, false, {}, false, {}, {640, 480}, {0, 0, 640, 480}, {}},
        {"quarter crop into 80x60", {640, 480}, {0, 0, 640, 480}, kSizeForm, true, {80, 60}, true, {0, 0, 320, 240},
         {40, 30}, {0, 0, 320, 240}, {}},
        {"frame scaled with the image", {200, 100}, {50, 20, 150, 60}, kSizeForm, true, {100, 50}, false, {},
         {50, 20}, {50, 20, 150, 60}, {}},
        {"crop alone", {100, 100}, {0, 0, 100, 100}, kSizeForm, false, {}, true, {10, 20, 30, 60}, {20, 40},
         {10, 20, 30, 60}, {}},
        {"crop misses the layer", {100, 100}, {50, 50, 60, 60}, kSizeForm, true, {100, 100}, true, {0, 0, 40, 40},
         {}, {}, {}},
        {"percent 0", {64, 48}, {0, 0, 64, 48}, 0, false, {}, false, {}, {}, {}, {}},
        {"percent of a tiny frame rounds to 0", {64, 48}, {0, 0, 1, 1}, 99, false, {}, false, {}, {}, {}, {}},
        {"negative percent", {64, 48}, {0, 0, 64, 48}, -50, false, {}, false, {}, {}, {}, {}},
        {"a small frame in a large size form", {1000, 1000}, {0, 0, 3, 3}, kSizeForm, true, {100, 100}, false, {},
         {}, {}, {}},
        {"size 0", {64, 48}, {0, 0, 64, 48}, kSizeForm, true, {0, 0}, false, {}, {}, {}, {}},
        {"image without a size", {0, 0}, {0, 0, 64, 48}, kSizeForm, true, {32, 24}, false, {}, {}, {}, {}},
        // Products past 32 bits that still give a size the platform makes.
        {"65535 wide at its own width", {65535, 1}, {0, 0, 65535, 1}, kSizeForm, true, {65535, 1}, false, {},
         {65535, 1}, {0, 0, 65535, 1}, {}},
        {"percent past 32 bits", {60000, 1}, {0, 0, 60000, 1}, 5000000, false, {}, false, {}, {}, {},
         MakeError(IDS_ERR_OUT_OF_MEMORY)},
        {"a size past 32 bits", {1, 1}, {0, 0, 60000, 60000}, kSizeForm, true, {INT_MAX, INT_MAX}, false, {}, {}, {},
         MakeError(IDS_ERR_OUT_OF_MEMORY)},
        {"a size the platform cannot make", {1, 1}, {0, 0, 1, 1}, kSizeForm, true, {30000, 30000}, false, {}, {},
         {}, MakeError(IDS_ERR_OUT_OF_MEMORY)},
    };
    pixread_test::MemorySource source({});
    for (const SizeRow &row : rows) {
        SCOPED_TRACE(row.name);
        // One byte per pixel keeps the bitmaps small, so the wide rows that should succeed stay
        // within what can be created.
        FakeDecoder decoder({.imageSize = row.imageSize, .layers = {row.layer}, .bytesPerPixel = 1});
        CImgInfo info;
        pixread_test::Layers layers;
        CSize size = row.size;
        CRect crop = row.crop;
        auto error = Caught([&] {
            if (row.percent != kSizeForm)
                decoder.LoadImages(&source, &info, layers.Out(), row.percent);
            else
                decoder.LoadImages(&source, &info, layers.Out(), row.withSize ? &size : nullptr,
                                   row.withCrop ? &crop : nullptr);
        });
        EXPECT_EQ(Describe(error), Describe(row.error));
        // After a failure there is no layer to look at; what a failed load leaves behind is the
        // subject of the failure test above.
        if (error)
            continue;
        layers.count = info.m_layerCount;
        ASSERT_EQ(layers.count, 1);
        const CImgLayer &layer = *layers[0];
        // For an undecoded layer the expected size and rectangle are both empty, so these two
        // checks cover it without a separate branch.
        EXPECT_EQ(layer.m_image.m_size, row.expected);
        EXPECT_EQ(layer.m_decodedRect, row.decodedRect);
        EXPECT_EQ(layer.m_layerRect, row.layer) << "an undecoded layer still reports its place";
        EXPECT_EQ(layer.m_delay, 10);
        EXPECT_EQ(layer.m_disposal, 2);
        // The width alone decides, because undecoded rows expect (0,0) and no row expects just one
        // side to be 0.
        const bool decodes = row.expected.cx > 0;
        EXPECT_EQ(decoder.decoded.size(), decodes ? 1u : 0u) << "no DoDecode for an undecoded layer";
        if (decodes) {
            const IMGLAYER &record = decoder.decoded[0];
            EXPECT_EQ(record.outputSize, row.expected);
            EXPECT_EQ(record.sourceRect, row.decodedRect);
            // The decoder is given the layer's own bitmap, row padding and palette to write into,
            // so the pixels need no copying afterwards. The pointers must match those in the
            // finished layer.
            EXPECT_EQ(record.pixels, layer.m_image.m_bits);
            EXPECT_EQ(record.extraPixels, layer.m_image.m_padding);
            EXPECT_EQ(record.paletteTarget, layer.m_image.m_palette);
            // Checked for decoded layers only; the script sets 7 for every layer.
            EXPECT_EQ(layer.m_image.m_transparent, 7);
        }
    }
}

TEST(Engine, ImageInfoTakesTheColourCountRule)
{
    struct Row {
        int bits;
        BOOL grey;
        int colours;
    };
    // Up to 8 bits the count is 2 to the power of the depth, so 1 gives 2 and 8 gives 256.
    // Greyscale at 8 bits gives 257, one more than a palette can hold, which tells it apart from a
    // full palette. 32 bits report the same 0x1000000 as 24.
    const Row rows[] = {{1, FALSE, 2}, {8, FALSE, 256}, {8, TRUE, 257}, {24, FALSE, 0x1000000}, {32, FALSE, 0x1000000}};
    for (const Row &row : rows) {
        class InfoDecoder : public FakeDecoder {
        public:
            InfoDecoder(int bits, BOOL grey) : FakeDecoder({}), bits_(bits), grey_(grey) {}

        protected:
            void StartDecode(DecodeSource *source, IMGINFO *info) override
            {
                // The base class runs first because it sets the depth to 8, which would otherwise
                // overwrite the row's value. The lines after it write to info without a null
                // check, so this class suits only calls that pass a record.
                FakeDecoder::StartDecode(source, info);
                info->bitsPerPixel = bits_;
                info->greyscale = grey_;
                info->flags = 5;
            }

        private:
            int bits_;
            BOOL grey_;
        } decoder(row.bits, row.grey);
        pixread_test::MemorySource source({});
        CImgInfo info;
        pixread_test::Layers layers;
        ASSERT_FALSE(Caught([&] { decoder.LoadImages(&source, &info, layers.Out(), 100); }));
        layers.count = info.m_layerCount;
        EXPECT_EQ(info.m_colourCount, row.colours) << row.bits << " bits";
        EXPECT_EQ(info.m_format, FILETYPE_GIF);
        // Format, background, flags and size pass from the decoder's record to the caller's info
        // unchanged, whatever the depth.
        EXPECT_EQ(info.m_background, 0x123456);
        EXPECT_EQ(info.m_flags, 5);
        EXPECT_EQ(info.m_size, CSize(64, 48));
    }
}

struct PreviewRow {
    CRect layer;
    // The expected picture size inside a 160x120 box.
    CSize fits;   // (0,0): the empty picture
};

TEST(Engine, PreviewFitsTheFirstLayerWithoutEnlarging)
{
    // The tighter side sets the scale for both: 480x640 is limited by its height, 120 / 640, and
    // its width becomes 480 * 120 / 640 = 90. A 100x50 layer fits already and keeps its size. A
    // width of 0 or a negative one gives the empty picture and no error.
    const PreviewRow rows[] = {
        {{0, 0, 100, 50}, {100, 50}},
        {{0, 0, 640, 480}, {160, 120}},
        {{0, 0, 480, 640}, {90, 120}},
        {{10, 10, 10, 60}, {0, 0}},    // an empty first layer
        {{0, 0, -20, 40}, {0, 0}},
    };
    pixread_test::MemorySource source({});
    for (const PreviewRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.layer.Width() << "x" << row.layer.Height());
        // The second layer is there to show that the preview does not touch it: no step for index
        // 1 may appear in the journal.
        FakeDecoder decoder({.layers = {row.layer, CRect(0, 0, 5, 5)}});
        CImgData image;
        ASSERT_FALSE(Caught([&] { decoder.LoadPreview(&source, &image, CSize(160, 120)); }));
        EXPECT_EQ(image.m_size, row.fits);
        if (row.fits.cx == 0) {
            EXPECT_EQ(image.m_bits, nullptr);
            EXPECT_EQ(decoder.journal, (std::vector<std::string>{"start", "layer 0", "end"}));
        } else {
            // The preview asks for the fast decode, which the full load does not need to do, and
            // it decodes the whole layer without a crop.
            EXPECT_EQ(decoder.journal, (std::vector<std::string>{"start", "layer 0", "decode 0 fast", "end"}));
            EXPECT_EQ(decoder.decoded[0].sourceRect, row.layer);
            EXPECT_EQ(image.m_transparent, 7);
        }
    }
}

// Bad arguments must be refused before the path is opened or a decode starts, which the empty
// journal confirms at the end.
TEST(Engine, PathFormsCheckTheirArgumentsFirst)
{
    FakeDecoder decoder({});
    IMGINFO info;
    CImgData image;
    CImgInfo imgInfo;
    CImgLayer **layers = nullptr;
    struct Row {
        const char *name;
        // The lambdas refer to the decoder and the output records above, so those must stay alive
        // until the loop has run them.
        std::function<void()> call;
        Error expected;
    };
    // The middle number tells the operations apart: 18 for info, 35 for preview, 104 for images.
    // Within one operation the bad arguments share the same error, so it does not say which of
    // them was wrong.
    const Row rows[] = {
        {"info, null path", [&] { decoder.GetImageInfo(static_cast<const WCHAR *>(nullptr), &info); },
         MakeError(IDS_ERR_INVALID_ARG, 30001, 18, 1)},
        {"info, empty path", [&] { decoder.GetImageInfo(u"", &info); }, MakeError(IDS_ERR_INVALID_ARG, 30001, 18, 1)},
        {"info, null record", [&] { decoder.GetImageInfo(u"\\a.gif", nullptr); },
         MakeError(IDS_ERR_INVALID_ARG, 30001, 18, 1)},
        {"preview, empty path", [&] { decoder.LoadPreview(u"", &image, CSize(10, 10)); },
         MakeError(IDS_ERR_INVALID_ARG, 30001, 35, 1)},
        {"preview, null picture", [&] { decoder.LoadPreview(u"\\a.gif", nullptr, CSize(10, 10)); },
         MakeError(IDS_ERR_INVALID_ARG, 30001, 35, 1)},
        {"preview, width 0", [&] { decoder.LoadPreview(u"\\a.gif", &image, CSize(0, 10)); },
         MakeError(IDS_ERR_INVALID_ARG, 30001, 35, 1)},
        {"preview, negative height", [&] { decoder.LoadPreview(u"\\a.gif", &image, CSize(10, -1)); },
         MakeError(IDS_ERR_INVALID_ARG, 30001, 35, 1)},
        {"images, null path", [&] { decoder.LoadImages(static_cast<const WCHAR *>(nullptr), &imgInfo, &layers, nullptr, nullptr); },
         MakeError(IDS_ERR_INVALID_ARG, 30001, 104, 1)},
        {"images, null info", [&] { decoder.LoadImages(u"\\a.gif", nullptr, &layers, nullptr, nullptr); },
         MakeError(IDS_ERR_INVALID_ARG, 30001, 104, 1)},
        {"images, null layers", [&] { decoder.LoadImages(u"\\a.gif", &imgInfo, nullptr, nullptr, nullptr); },
         MakeError(IDS_ERR_INVALID_ARG, 30001, 104, 1)},
        // Past the arguments, the file source's own errors pass on unchanged.
        {"images, missing file", [&] { decoder.LoadImages(u"\\missing.gif", &imgInfo, &layers, nullptr, nullptr); },
         MakeError(IDS_ERR_FILE_NOT_FOUND)},
    };
    // Must live through the loop, since the last row gets past the argument checks and looks for
    // its file on this device.
    handset::test::TemporaryDevice device;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto error = Caught(row.call);
        EXPECT_EQ(Describe(error), Describe(row.expected));
    }
    EXPECT_TRUE(decoder.journal.empty()) << "no decode started";
}

// Both ways of copying are used, and the copy must then behave like a newly made decoder. The
// empty source has no type, so the expected error is the ordinary refusal from the start of a
// decode.
TEST(Engine, CopyingADecoderCopiesNothing)
{
    CImgDecoder2 a;
    CImgDecoder2 b(a);
    b = a;
    CDecoderBase2 &base = b;
    pixread_test::MemorySource source({});
    IMGINFO info;
    auto error = Caught([&] { base.GetImageInfo(&source, &info); });
    EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_UNSUPPORTED_FORMAT, 38000, 39, 101)));
}

} // namespace
