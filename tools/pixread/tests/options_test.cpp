// The tool's command line, and the files it writes as ImageMagick reads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/pixread/options.h"
#include "tools/pixread/picture_files.h"

namespace {

using namespace pixread_tool;

// Quotes group words and are then dropped, while a backslash inside them stays literal, since
// handset paths begin with one. Two blanks in a row separate once, and an empty line gives no
// arguments rather than one empty argument.
TEST(PixreadOptions, SplitsAHandsetCommandLine)
{
    struct Row {
        const char *line;
        std::vector<std::string> arguments;
    };
    const Row rows[] = {
        {"", {}},
        {"a.jpg b.png", {"a.jpg", "b.png"}},
        {"--size 80x60  \"My Pictures/a b.jpg\" out.png", {"--size", "80x60", "My Pictures/a b.jpg", "out.png"}},
        {"\"\\My Documents\\x.gif\"", {"\\My Documents\\x.gif"}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SplitCommandLine(row.line), row.arguments) << row.line;
}

// Each row is a command line and whether ParseOptions accepts it. The refused rows cover malformed
// values, missing paths and options that exclude each other, such as --percent with --size.
TEST(PixreadOptions, Usages)
{
    struct Row {
        std::vector<std::string> arguments;
        bool good;
    };
    const Row rows[] = {
        {{"in.gif", "out.png"}, true},
        {{"--info", "in.gif"}, true},
        {{"--percent", "50", "in.jpg", "out.ppm"}, true},
        {{"--size", "80x60", "--crop", "0,0,320,240", "in.jpg", "out.ppm"}, true},
        {{"--preview", "160x120", "in.jpg", "out.png"}, true},
        {{"--all", "--indices", "in.gif", "out.pgm"}, true},
        {{"--layer", "2", "--alpha", "a.pgm", "in.gif", "out.png"}, true},
        {{"in.gif"}, false},                                  // no OUTPUT and no --info
        {{"a", "b", "c"}, false},
        {{"--percent", "half", "in.jpg", "out.png"}, false},
        {{"--size", "80", "in.jpg", "out.png"}, false},
        {{"--crop", "1,2,3", "in.jpg", "out.png"}, false},
        {{"--crop", "1,2,3,4,5", "in.jpg", "out.png"}, false},
        {{"--percent", "50", "--size", "8x8", "in.jpg", "out.png"}, false},
        {{"--preview", "8x8", "--crop", "0,0,1,1", "in.jpg", "out.png"}, false},
        {{"--preview", "8x8", "--all", "in.gif", "out.png"}, false},
        {{"--all", "--layer", "1", "in.gif", "out.png"}, false},
        {{"--layer", "-1", "in.gif", "out.png"}, false},
        {{"--info", "--all", "in.gif"}, false},
        {{"--frobnicate", "in.gif", "out.png"}, false},
        {{"--layer"}, false},
    };
    for (const Row &row : rows) {
        // Fresh objects for each row, so that a value or message left by one command line cannot
        // decide the outcome of the next.
        Options options;
        std::string error;
        std::string joined;
        for (const std::string &a : row.arguments)
            joined += a + " ";
        EXPECT_EQ(ParseOptions(row.arguments, &options, &error), row.good) << joined << ": " << error;
        // A refusal has to come with a message.
        if (!row.good) {
            EXPECT_FALSE(error.empty()) << joined;
        }
    }
    Options options;
    // Filled beforehand, so the check below shows that ParseOptions clears it. False with an empty
    // message is what sets a request for help apart from a refused command line.
    std::string error = "x";
    EXPECT_FALSE(ParseOptions({"--help"}, &options, &error));
    EXPECT_TRUE(error.empty()) << "help is no error";
}

TEST(PixreadOptions, NumberedPaths)
{
    EXPECT_EQ(NumberedPath("out.png", 3), "out-3.png");
    // The dot belongs to the folder, not to the file name, so the number goes at the very end.
    EXPECT_EQ(NumberedPath("dir.v2/out", 0), "dir.v2/out-0");
    // Only the last dot starts the extension.
    EXPECT_EQ(NumberedPath("a.b.ppm", 12), "a.b-12.ppm");
}

// Each accepted picture is written, turned into raw RGB bytes by ImageMagick's convert and
// compared with the raster, so the test needs convert on the search path.
TEST(PixreadOptions, PicturesAsImageMagickReadsThem)
{
    // The process id keeps test runs that overlap out of each other's folder.
    const std::string folder = std::filesystem::temp_directory_path() / ("pixread-options-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // 3 by 2 pixels of 3 channels make the 18 bytes listed.
    const Raster colour{3, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 10, 20, 30, 0, 0, 0}};
    const Raster grey{2, 1, 1, {7, 200}};
    struct Row {
        std::string name;
        const Raster *raster;
        bool writes;
    };
    // Colour is refused as .pgm, while grey may be written as .ppm; .bmp is refused by its
    // extension.
    const Row rows[] = {
        {"c.png", &colour, true}, {"c.ppm", &colour, true}, {"c.pnm", &colour, true}, {"c.pgm", &colour, false},
        {"g.png", &grey, true},   {"g.pgm", &grey, true},   {"g.ppm", &grey, true},   {"g.bmp", &grey, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder + "/" + row.name;
        std::string error;
        ASSERT_EQ(WritePicture(path, *row.raster, &error), row.writes) << error;
        if (!row.writes)
            continue;
        const std::string command = "convert " + path + " -depth 8 rgb:" + path + ".rgb";
        ASSERT_EQ(std::system(command.c_str()), 0) << "ImageMagick reads what was written";
        FILE *file = std::fopen((path + ".rgb").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // Larger than the 18 bytes of the biggest picture here, so surplus output shows up as a
        // difference instead of being cut off.
        std::vector<unsigned char> rgb(64);
        rgb.resize(std::fread(rgb.data(), 1, rgb.size(), file));
        std::fclose(file);
        std::vector<unsigned char> expected;
        // A grey sample stands for all three channels: 7, 200 is expected back as 7, 7, 7, 200,
        // 200, 200.
        for (size_t i = 0; i < row.raster->pixels.size(); ++i)
            expected.insert(expected.end(), row.raster->channels == 1 ? 3 : 1, row.raster->pixels[i]);
        EXPECT_EQ(rgb, expected);
    }
    std::string error;
    EXPECT_FALSE(WritePicture(folder + "/empty.png", Raster{}, &error)) << "nothing decoded, nothing written";
    std::filesystem::remove_all(folder);
}

} // namespace
