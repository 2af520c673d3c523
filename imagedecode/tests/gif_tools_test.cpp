// GIF pictures made at test time by ImageMagick and netpbm, decoded here and
// checked against giflib's giftext (indices, frame records, colour tables)
// and ImageMagick's own reading (colours).
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "imagedecode/tests/gif_writer.h"
#include "imagedecode/tests/test_support.h"

namespace {

using namespace pixread_test;

// What giflib's giftext reports of a file.
struct ReferenceFrame {
    CRect rect;
    bool interlaced = false;
    // The values of a frame that no control extension applies to: delay 100 and no transparent
    // index. Once Reference sees a control it starts from a delay of 0, so the two cases stay
    // apart.
    int disposal = 0, userInput = 0, delay = 100, transparent = -1;
    std::vector<Rgb> palette;   // the frame's own table, or the global one
    std::vector<BYTE> raw;      // indices as stored (interlaced: pass order)
};

// "key = value" after the key in line, or fallback.
int FieldAfter(const std::string &line, const std::string &key, int fallback = 0)
{
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return fallback;
    // atoi stops at the first character that is no digit, so in "Left = 5, Top = 7" the key "Left
    // = " gives 5.
    return std::atoi(line.c_str() + at + key.size());
}

// Builds the frames in three giftext runs: the records, the colour tables and the raw indices. The
// records must come first, since the other two runs fill the frames made there, by their order in
// the file.
std::vector<ReferenceFrame> Reference(const std::string &path)
{
    std::vector<ReferenceFrame> frames;
    std::istringstream text(Shell("giftext " + path));
    // The control extension waiting for its picture. It is empty when none was read since the last
    // picture or when another extension cancelled it.
    std::optional<ReferenceFrame> control;
    for (std::string line; std::getline(text, line);) {
        if (line.find("graphics control") != std::string::npos) {
            control = ReferenceFrame{};
            control->delay = 0;
        } else if (line.find("application block") != std::string::npos || line.find("comment") != std::string::npos ||
                   line.find("plaintext") != std::string::npos) {
            // Any other extension between a control and its picture cancels it.
            control.reset();
        } else if (control && line.find("Disposal Mode: ") != std::string::npos) {
            control->disposal = FieldAfter(line, "Disposal Mode: ");
        } else if (control && line.find("User Input Flag: ") != std::string::npos) {
            control->userInput = FieldAfter(line, "User Input Flag: ");
        } else if (control && line.find("DelayTime: ") != std::string::npos) {
            control->delay = FieldAfter(line, "DelayTime: ");
        } else if (control && line.find("Transparent Index: ") != std::string::npos) {
            control->transparent = FieldAfter(line, "Transparent Index: ");
        } else if (line.rfind("Image #", 0) == 0) {
            // The picture takes the waiting control, which is then cleared so that the next
            // picture cannot inherit it.
            frames.push_back(control ? *control : ReferenceFrame{});
            control.reset();
        } else if (line.find("Image Size - Left = ") != std::string::npos && !frames.empty()) {
            const int l = FieldAfter(line, "Left = "), t = FieldAfter(line, "Top = ");
            // giftext prints a corner and a size, while CRect holds the right and bottom edges:
            // left 5, top 7, width 12 and height 9 become (5, 7, 17, 16).
            frames.back().rect = CRect(l, t, l + FieldAfter(line, "Width = "), t + FieldAfter(line, "Height = "));
        } else if (line.find("Image is Interlaced") != std::string::npos && !frames.empty()) {
            frames.back().interlaced = true;
        }
    }
    // Colour tables: the global one, then each frame's own, as "i: RRh GGh BBh".
    std::istringstream tables(Shell("giftext -c " + path));
    std::vector<Rgb> global;
    std::vector<Rgb> *target = &global;
    size_t image = 0;
    for (std::string line; std::getline(tables, line);) {
        if (line.rfind("Image #", 0) == 0) {
            // The pointer stays valid because frames does not grow in this pass. This run must
            // list as many pictures as the first one did.
            target = &frames[image++].palette;
            continue;
        }
        const char *at = line.c_str();
        int index, consumed;
        unsigned r, g, b;
        // One line can hold several entries. %n stores how many characters were used and does not
        // count in the result, so 4 means that all the numbers were read, and at moves on to the
        // next entry.
        while (std::sscanf(at, " %d: %2xh %2xh %2xh%n", &index, &r, &g, &b, &consumed) == 4) {
            target->push_back(Rgb{static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)});
            at += consumed;
        }
    }
    for (ReferenceFrame &frame : frames)
        if (frame.palette.empty())
            frame.palette = global;
    // giftext -r dumps the other extensions among the indices: leave them out.
    WriteFile(path + ".bare", WithoutOtherExtensions(ReadFile(path)));
    // The dump is one byte for each pixel with nothing between the frames, so it is divided by the
    // frames' sizes: a 40x30 frame takes the first 1200 bytes, a 12x9 frame after it the next 108.
    const std::string raw = Shell("giftext -r " + path + ".bare");
    size_t at = 0;
    for (ReferenceFrame &frame : frames) {
        const size_t n = static_cast<size_t>(frame.rect.Width()) * frame.rect.Height();
        // A dump that is too short leaves raw empty, so the comparison fails in place of a read
        // past the end.
        if (at + n <= raw.size())
            frame.raw.assign(raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
    }
    return frames;
}

// Every check of one file against the tools; the decoded layers' colours go
// to colours for a comparison with a twin.
void CheckAgainstTools(const std::string &path, std::vector<Picture> *colours = nullptr)
{
    // An ASSERT in here ends only this function, not the calling test, and colours then holds just
    // the frames finished so far.
    const std::vector<ReferenceFrame> reference = Reference(path);
    ASSERT_FALSE(reference.empty());
    CImgInfo info;
    Layers layers;
    LoadAll(ReadFile(path), &info, &layers);
    ASSERT_EQ(layers.count, static_cast<int>(reference.size()));
    for (int i = 0; i < layers.count; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const ReferenceFrame &expected = reference[static_cast<size_t>(i)];
        const CImgLayer &layer = *layers[i];
        EXPECT_EQ(layer.m_layerRect, expected.rect);
        EXPECT_EQ(layer.m_decodedRect, expected.rect);
        EXPECT_EQ(layer.m_interlaced, expected.interlaced);
        EXPECT_EQ(layer.m_disposal, expected.disposal);
        EXPECT_EQ(layer.m_userInput, expected.userInput);
        EXPECT_EQ(layer.m_delay, expected.delay);
        EXPECT_EQ(layer.m_image.m_transparent, expected.transparent);

        const Picture pixels = PixelsOf(layer.m_image);
        // The decoder gives rows in display order while giftext keeps the stored order, so the
        // decoded rows of an interlaced frame are put back into pass order first: with 9 rows that
        // is 0, 8, 4, 2, 6, 1, 3, 5, 7.
        const std::vector<BYTE> stored =
            expected.interlaced ? InterlaceRows(pixels.pixels, pixels.width, pixels.height) : pixels.pixels;
        EXPECT_EQ(stored, expected.raw) << "indices in stored order, as giftext -r dumps them";

        const PALETTEBLOCK &palette = *layer.m_image.m_palette;
        // Has to stop on a mismatch, because the loop below indexes the decoder's entries by the
        // expected count.
        ASSERT_EQ(palette.count, expected.palette.size());
        for (size_t e = 0; e < expected.palette.size(); ++e) {
            EXPECT_EQ(palette.entries[e].peRed, expected.palette[e].r) << "entry " << e;
            EXPECT_EQ(palette.entries[e].peGreen, expected.palette[e].g) << "entry " << e;
            EXPECT_EQ(palette.entries[e].peBlue, expected.palette[e].b) << "entry " << e;
        }

        // ImageMagick's colours of the frame, where it is not transparent.
        const std::string rgb = Shell("convert '" + path + "[" + std::to_string(i) + "]' -depth 8 rgb:-");
        const Picture ours = ColoursOf(layer.m_image);
        // Both sides are packed three bytes to a pixel without row padding, and their sizes must
        // match before memcmp reads at 3 * p.
        ASSERT_EQ(rgb.size(), ours.pixels.size());
        for (size_t p = 0; p < pixels.pixels.size(); ++p) {
            // Without a transparent index the expected value is -1, which no byte equals, so every
            // pixel is compared.
            if (pixels.pixels[p] == expected.transparent)
                continue;
            ASSERT_EQ(std::memcmp(rgb.data() + 3 * p, ours.pixels.data() + 3 * p, 3), 0) << "pixel " << p;
        }
        if (colours)
            colours->push_back(ours);
    }
}

class GifTools : public testing::Test {
protected:
    std::string Make(const std::string &name, const std::string &command)
    {
        Shell(command);
        return folder_.Path(name);
    }
    std::string In(const std::string &name) const { return folder_.Path(name); }
    TempFolder folder_;
};

TEST_F(GifTools, OneFrame)
{
    std::string path = Make("one.gif", "convert -seed 7 -size 53x41 plasma:fractal -colors 200 " + In("one.gif"));
    CheckAgainstTools(path);
}

TEST_F(GifTools, AnAnimationWithOffsetsLocalTablesDelaysDisposalsAndTransparency)
{
    Shell("convert -seed 3 -size 40x30 plasma:fractal -colors 64 " + In("f0.png"));
    Shell("convert -size 12x9 xc:blue -fill red -draw 'rectangle 2,2,5,5' " + In("f1.png"));
    Shell("convert -size 13x9 xc:green -fill blue -draw 'rectangle 1,1,4,4' -transparent blue " + In("f2.gif"));
    // convert applies these settings to the pictures named after them, so each delay, disposal and
    // page offset stands before its file.
    const std::string frames = "-delay 20 -dispose 2 " + In("f0.png") + " -delay 35 -dispose 1 -page +5+7 " +
                               In("f1.png") + " -dispose 3 -delay 7 -page +11+3 " + In("f2.gif");
    Shell("convert " + frames + " " + In("anim.gif"));
    Shell("convert " + frames + " -interlace GIF " + In("anim-interlaced.gif"));

    std::vector<Picture> plain, interlaced;
    CheckAgainstTools(In("anim.gif"), &plain);
    // ImageMagick puts application blocks after some control extensions,
    // which cancels them; without those blocks every frame keeps its own.
    WriteFile(In("anim-bare.gif"), WithoutOtherExtensions(ReadFile(In("anim.gif"))));
    CheckAgainstTools(In("anim-bare.gif"));
    const std::vector<ReferenceFrame> bare = Reference(In("anim-bare.gif"));
    // Values known in advance and not taken from giftext. They check the reading of its text too,
    // which comparing the decoder with Reference alone would not.
    EXPECT_EQ(bare[0].delay, 20);
    EXPECT_EQ(bare[1].disposal, 1);
    EXPECT_EQ(bare[2].transparent, 1);
    CheckAgainstTools(In("anim-interlaced.gif"), &interlaced);
    const std::vector<ReferenceFrame> reference = Reference(In("anim-interlaced.gif"));
    // Without this the comparison below would prove nothing if convert had ignored the interlace
    // option.
    EXPECT_TRUE(reference[0].interlaced) << "the twin is interlaced";
    EXPECT_EQ(plain, interlaced) << "the interlaced twin decodes identically";
}

TEST_F(GifTools, CodeSizesAndOddWidthsFromNetpbm)
{
    // 2 to 256 grey levels: minimum code sizes 2 to 8, at widths that are
    // not multiples of 4; each plain and interlaced.
    for (int bits = 1; bits <= 8; ++bits) {
        // Rows of these widths need padding to reach a multiple of 4: 37 becomes 40, 1 becomes 4,
        // 6 becomes 8 and 255 becomes 256.
        for (int width : {37, 1, 6, 255}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, width " << width);
            // The largest sample value sets the number of levels: 1 bit gives 1 and so two greys,
            // 8 bits give 255 and so 256 greys.
            const std::string ramp = "pgmramp -diag " + std::to_string(width) + " 23 | pamdepth " +
                                     std::to_string((1 << bits) - 1);
            Shell(ramp + " | pamtogif -quiet > " + In("ramp.gif"));
            Shell(ramp + " | pamtogif -quiet -interlace > " + In("ramp-interlaced.gif"));
            std::vector<Picture> plain, interlaced;
            CheckAgainstTools(In("ramp.gif"), &plain);
            CheckAgainstTools(In("ramp-interlaced.gif"), &interlaced);
            EXPECT_EQ(plain, interlaced);
        }
    }
}

TEST_F(GifTools, ScaledAndCroppedFramesTakeTheNearestPixels)
{
    Shell("convert -seed 11 -size 64x48 plasma:fractal -colors 100 " + In("pic.gif"));
    Shell("convert " + In("pic.gif") + " -interlace GIF " + In("pic-interlaced.gif"));
    for (const char *name : {"pic.gif", "pic-interlaced.gif"}) {
        SCOPED_TRACE(name);
        CImgInfo info;
        Layers full;
        LoadAll(ReadFile(In(name)), &info, &full);
        const Picture whole = PixelsOf(full[0]->m_image);
        struct Row {
            CSize size;
            CRect crop;
        };
        // size is what the whole 64x48 picture would be scaled to, and crop is in the unscaled
        // picture's pixels. The last entry keeps a single line, the bottom one.
        const Row rows[] = {{{32, 24}, {0, 0, 64, 48}}, {{100, 75}, {10, 5, 50, 40}}, {{17, 13}, {3, 7, 61, 45}},
                            {{64, 48}, {0, 47, 64, 48}}};
        for (const Row &row : rows) {
            CSize size = row.size;
            CRect crop = row.crop;
            Layers layers;
            LoadAll(ReadFile(In(name)), &info, &layers, &size, &crop);
            const Picture scaled = PixelsOf(layers[0]->m_image);
            // The result covers only the crop's share of the scaled picture, rounded down: a crop
            // 40 wide and 35 high at 100x75 gives 40 * 100 / 64 = 62 by 35 * 75 / 48 = 54.
            const int w = static_cast<int>(int64_t{crop.Width()} * size.cx / 64);
            const int h = static_cast<int>(int64_t{crop.Height()} * size.cy / 48);
            ASSERT_EQ(scaled.width, w);
            ASSERT_EQ(scaled.height, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The division rounds down, so the source stays inside the crop: at w = 62 the
                    // last x, 61, gives 10 + 61 * 40 / 62 = 49, one less than crop.right.
                    const int sx = crop.left + x * crop.Width() / w;
                    const int sy = crop.top + y * crop.Height() / h;
                    ASSERT_EQ(scaled.pixels[static_cast<size_t>(y * w + x)], whole.pixels[static_cast<size_t>(sy * 64 + sx)])
                        << "at " << x << "," << y;
                }
        }
    }
}

} // namespace
