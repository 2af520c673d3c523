// Build tool: turns the program's pixel-art text into an icon file.
//   make_icon <pixel text> <icon file>
// The text: "colour C RRGGBB" lines, then "pixels" and the rows, one
// character a pixel, '.' transparent ('#' lines are comments). The icon holds
// one 24-bit image with its transparency mask, rows bottom-up.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<std::uint8_t> &out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

int Fail(const std::string &why)
{
    std::cerr << "make_icon: " << why << "\n";
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) return Fail("usage: make_icon <pixel text> <icon file>");
    std::ifstream in(argv[1]);
    if (!in) return Fail(std::string("cannot read ") + argv[1]);

    std::map<char, std::uint32_t> colours;
    std::vector<std::string> rows;
    bool inPixels = false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        if (inPixels) {
            rows.push_back(line);
            continue;
        }
        if (line == "pixels") {
            inPixels = true;
            continue;
        }
        std::istringstream words(line);
        std::string keyword, name, rgb;
        words >> keyword >> name >> rgb;
        if (keyword != "colour" || name.size() != 1 || name[0] == '.' || rgb.size() != 6)
            return Fail("line " + std::to_string(number) + ": expected 'colour C RRGGBB'");
        colours[name[0]] = static_cast<std::uint32_t>(std::stoul(rgb, nullptr, 16));
    }
    const int height = static_cast<int>(rows.size());
    const int width = height > 0 ? static_cast<int>(rows[0].size()) : 0;
    if (width == 0 || width > 255 || height > 255 || width % 32 != 0) return Fail("the picture must be 32, 64, ... pixels wide");
    for (const std::string &row : rows) {
        if (static_cast<int>(row.size()) != width) return Fail("every row must be as wide as the first");
        for (char c : row)
            if (c != '.' && colours.find(c) == colours.end()) return Fail(std::string("no colour for '") + c + "'");
    }

    const std::uint32_t colourRow = static_cast<std::uint32_t>(width) * 3;   // a multiple of 4 for these widths
    const std::uint32_t maskRow = static_cast<std::uint32_t>(width) / 8;
    const std::uint32_t imageBytes = 40 + (colourRow + maskRow) * static_cast<std::uint32_t>(height);

    std::vector<std::uint8_t> out;
    // Directory: reserved, type 1 (icon), one image.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(static_cast<std::uint8_t>(height));
    out.push_back(0);   // no palette
    out.push_back(0);
    Put16(out, 1);      // planes
    Put16(out, 24);     // bits per pixel
    Put32(out, imageBytes);
    Put32(out, 22);     // the image follows the directory
    // The image: a bitmap header of twice the height (colours, then mask).
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height) * 2);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);      // BI_RGB
    Put32(out, (colourRow + maskRow) * static_cast<std::uint32_t>(height));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (char c : rows[static_cast<std::size_t>(y)]) {
            std::uint32_t rgb = c == '.' ? 0 : colours[c];
            out.push_back(static_cast<std::uint8_t>(rgb));         // blue
            out.push_back(static_cast<std::uint8_t>(rgb >> 8));    // green
            out.push_back(static_cast<std::uint8_t>(rgb >> 16));   // red
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        const std::string &row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; x += 8) {
            std::uint8_t bits = 0;
            for (int i = 0; i < 8; ++i)
                if (row[static_cast<std::size_t>(x + i)] == '.') bits |= static_cast<std::uint8_t>(0x80 >> i);
            out.push_back(bits);
        }
    }
    std::ofstream file(argv[2], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) return Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
