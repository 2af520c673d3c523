// Builds an .ico from a text picture, for the icon tests' resources: one
// character a pixel, '.' transparent, R G B W K the colours.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The low byte goes first, as the ICO format wants on whatever machine this runs.
void Put16(std::vector<std::uint8_t> &out, unsigned v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); }
void Put32(std::vector<std::uint8_t> &out, unsigned v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }

} // namespace

int main(int argc, char **argv)
{
    // --broken: a directory whose picture lies past the end of the file.
    bool broken = argc == 4 && std::string(argv[1]) == "--broken";
    // Dropping the option moves the two paths to argv[1] and argv[2] in both modes.
    if (broken) ++argv, --argc;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon [--broken] PICTURE.txt OUT.ico\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') rows.push_back(line);
    if (rows.empty()) return 1;
    // The first row sets the width. Shorter rows are filled up as transparent, longer ones are
    // cut.
    unsigned w = static_cast<unsigned>(rows[0].size()), h = static_cast<unsigned>(rows.size());
    // Rows are padded to 4 bytes: a width of 10 gives 33 / 4 * 4 = 32 for the colours and 41 / 32
    // * 4 = 4 for the mask.
    unsigned stride = (w * 3 + 3) / 4 * 4, maskStride = (w + 31) / 32 * 4;
    std::vector<std::uint8_t> image;
    // The header's height is doubled because it counts the colour rows and the mask rows together.
    Put32(image, 40), Put32(image, w), Put32(image, h * 2), Put16(image, 1), Put16(image, 24);
    Put32(image, 0), Put32(image, (stride + maskStride) * h), Put32(image, 0), Put32(image, 0), Put32(image, 0),
        Put32(image, 0);
    for (unsigned y = h; y-- > 0;) {  // bottom-up
        for (unsigned x = 0; x < w; ++x) {
            char c = x < rows[y].size() ? rows[y][x] : '.';
            std::uint8_t r = 0, g = 0, b = 0;
            // Other characters stay black. Transparent pixels need that, as colour is combined
            // with the background where the mask is set.
            if (c == 'R') r = 255;
            if (c == 'G') g = 255;
            if (c == 'B') b = 255;
            if (c == 'W') r = g = b = 255;
            image.push_back(b), image.push_back(g), image.push_back(r);
        }
        image.resize(image.size() + stride - w * 3, 0);
    }
    for (unsigned y = h; y-- > 0;) {
        std::vector<std::uint8_t> mask(maskStride, 0);
        // A set bit means transparent, with the leftmost pixel in the top bit: x = 10 sets 0x20 in
        // byte 1.
        for (unsigned x = 0; x < w; ++x)
            if (x >= rows[y].size() || rows[y][x] == '.') mask[x / 8] |= 0x80 >> (x % 8);
        image.insert(image.end(), mask.begin(), mask.end());
    }
    std::vector<std::uint8_t> file;
    Put16(file, 0), Put16(file, 1), Put16(file, 1);
    file.push_back(static_cast<std::uint8_t>(w)), file.push_back(static_cast<std::uint8_t>(h)), file.push_back(0),
        file.push_back(0);
    // The picture starts at 22, after the 6-byte directory header and one 16-byte entry.
    Put16(file, 1), Put16(file, 24), Put32(file, static_cast<unsigned>(image.size())), Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    // Keeps 8 bytes after the picture's header, while the entry still states the full size.
    if (broken) file.resize(22 + 40 + 8);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
    return out ? 0 : 1;
}
