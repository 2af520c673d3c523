#include "pixel_source.h"

#include <array>
#include <sstream>

#include "statement_reader.h"

namespace rc {

namespace {

constexpr int kMaxSide = 4096;

struct Line {
    int number;
    std::string text; // without surrounding blanks
};

std::vector<Line> MeaningfulLines(const std::vector<std::uint8_t> &bytes)
{
    std::vector<Line> lines;
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        std::size_t first = raw.find_first_not_of(" \t\r");
        if (first == std::string::npos || raw[first] == '#') continue;
        std::size_t last = raw.find_last_not_of(" \t\r");
        lines.push_back({number, raw.substr(first, last - first + 1)});
    }
    return lines;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void Refuse(const SourcePosition &where, const std::string &fileName, int line, const std::string &message)
{
    throw RcError(where, "pixel source '" + fileName + "', line " + std::to_string(line) + ": " + message);
}

} // namespace

bool IsPixelSource(const std::vector<std::uint8_t> &bytes)
{
    std::vector<Line> lines = MeaningfulLines(bytes);
    return !lines.empty() && lines[0].text.compare(0, 5, "size ") == 0;
}

std::vector<std::uint8_t> PixelSourceBitmap(const std::vector<std::uint8_t> &bytes, const SourcePosition &where,
                                            const std::string &fileName)
{
    std::vector<Line> lines = MeaningfulLines(bytes);
    auto fail = [&](int line, const std::string &message) { Refuse(where, fileName, line, message); };
    std::size_t at = 0;
    int width = 0, height = 0;
    {
        std::istringstream size(lines.at(at).text.substr(5));
        std::string rest;
        if (!(size >> width >> height) || (size >> rest) || width < 1 || height < 1 || width > kMaxSide ||
            height > kMaxSide)
            fail(lines[at].number, "'size WIDTH HEIGHT' with sides of 1-4096 expected");
        ++at;
    }
    if (at >= lines.size() || lines[at].text != "palette") fail(at < lines.size() ? lines[at].number : 0, "'palette' expected");
    int paletteLine = lines[at++].number;

    std::array<int, 256> index;
    index.fill(-1);
    std::vector<std::array<std::uint8_t, 3>> colours;
    while (at < lines.size() && lines[at].text != "pixels") {
        const Line &line = lines[at++];
        const std::string &t = line.text;
        std::size_t hex = t.find_first_not_of(" \t", 1);
        unsigned char key = static_cast<unsigned char>(t[0]);
        if (t.size() < 2 || (t[1] != ' ' && t[1] != '\t') || hex == std::string::npos || t.size() - hex != 6 ||
            key < 0x21 || key > 0x7E)
            fail(line.number, "a colour is one printable character, a blank and RRGGBB");
        std::array<std::uint8_t, 3> rgb{};
        for (int i = 0; i < 3; ++i) {
            int high = HexDigit(t[hex + 2 * i]), low = HexDigit(t[hex + 2 * i + 1]);
            if (high < 0 || low < 0) fail(line.number, "a colour is one printable character, a blank and RRGGBB");
            rgb[i] = static_cast<std::uint8_t>(high * 16 + low);
        }
        if (index[key] >= 0) fail(line.number, std::string("colour '") + t[0] + "' given twice");
        if (colours.size() == 256) fail(line.number, "more than 256 colours");
        index[key] = static_cast<int>(colours.size());
        colours.push_back(rgb);
    }
    if (colours.empty()) fail(paletteLine, "the palette is empty");
    if (at >= lines.size()) fail(paletteLine, "'pixels' expected after the palette");
    int pixelsLine = lines[at++].number;
    if (lines.size() - at != static_cast<std::size_t>(height))
        fail(pixelsLine, std::to_string(height) + " rows expected, found " + std::to_string(lines.size() - at));

    const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const Line &line = lines[at + static_cast<std::size_t>(y)];
        if (line.text.size() != static_cast<std::size_t>(width))
            fail(line.number, std::to_string(width) + " pixels expected, found " + std::to_string(line.text.size()));
        // Bottom-up: the top row is stored last.
        std::uint8_t *row = rows.data() + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            int i = index[static_cast<unsigned char>(line.text[static_cast<std::size_t>(x)])];
            if (i < 0) fail(line.number, std::string("'") + line.text[static_cast<std::size_t>(x)] + "' is not in the palette");
            row[x] = static_cast<std::uint8_t>(i);
        }
    }

    BinaryWriter out;
    out.Dword(40);
    out.Dword(static_cast<std::uint32_t>(width));
    out.Dword(static_cast<std::uint32_t>(height));
    out.Word(1); // planes
    out.Word(8); // bits per pixel
    out.Dword(0); // BI_RGB
    out.Dword(static_cast<std::uint32_t>(rows.size()));
    out.Dword(0);
    out.Dword(0);
    out.Dword(static_cast<std::uint32_t>(colours.size()));
    out.Dword(0);
    for (const auto &rgb : colours) {
        out.Word(static_cast<std::uint16_t>(rgb[2] | (rgb[1] << 8)));
        out.Word(rgb[0]);
    }
    std::vector<std::uint8_t> bitmap = out.Take();
    bitmap.insert(bitmap.end(), rows.begin(), rows.end());
    return bitmap;
}

} // namespace rc
