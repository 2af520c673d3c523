/*
 * Turns a picture written as text into the bytes of a bitmap resource or an icon file.
 * MeaningfulLines strips blanks and comments but keeps the line numbers, ReadPicture checks those
 * lines and builds a PixelPicture, and the two public converters lay it out through BottomUpRows
 * and WriteDib. The converters expect bytes that IsPixelSource has accepted, because ReadPicture
 * takes the leading "size " for granted. Any other malformed input ends in an RcError naming the
 * statement, the file and the line.
 */
#include "pixel_source.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "statement_reader.h"

namespace rc {

namespace {

// Keeps a picture to at most 4096 * 4096 = 16,777,216 indices. The refusal text for the size line
// repeats the number.
constexpr int kMaxSide = 4096;

struct Line {
    // Counted from 1 over all lines of the file, skipped ones included, so refusals point at the
    // right place in an editor.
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
        // Treating '\r' as a blank lets files with CRLF line ends read the same as those with LF.
        std::size_t first = raw.find_first_not_of(" \t\r");
        // This also drops a pixel row that starts with '#', which is why '#' cannot serve as a
        // colour character.
        if (first == std::string::npos || raw[first] == '#') continue;
        std::size_t last = raw.find_last_not_of(" \t\r");
        lines.push_back({number, raw.substr(first, last - first + 1)});
    }
    return lines;
}

// Returns -1 for a character that is no hex digit; callers must check before combining two digits.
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
    // Compares the first five characters with the blank included, so "sizes 4 4" is not taken for
    // a pixel source.
    return !lines.empty() && lines[0].text.compare(0, 5, "size ") == 0;
}

namespace {

// The picture a pixel source describes: top-down rows of palette indices.
struct PixelPicture {
    int width = 0;
    int height = 0;
    // Stored as red, green, blue in the order the palette lists them; a colour's position here is
    // its pixel index.
    std::vector<std::array<std::uint8_t, 3>> colours;
    int transparent = -1; // the index of the colour "none", if any
    std::vector<std::uint8_t> indices;
};

PixelPicture ReadPicture(const std::vector<std::uint8_t> &bytes, const SourcePosition &where, const std::string &fileName,
                         bool transparencyAllowed)
{
    std::vector<Line> lines = MeaningfulLines(bytes);
    auto fail = [&](int line, const std::string &message) { Refuse(where, fileName, line, message); };
    PixelPicture picture;
    std::size_t at = 0;
    {
        // Skips the five characters of "size ", whose presence IsPixelSource has established.
        std::istringstream size(lines.at(at).text.substr(5));
        std::string rest;
        // Reading one more word must fail, so "size 16 16 8" is refused rather than cut short.
        if (!(size >> picture.width >> picture.height) || (size >> rest) || picture.width < 1 || picture.height < 1 ||
            picture.width > kMaxSide || picture.height > kMaxSide)
            fail(lines[at].number, "'size WIDTH HEIGHT' with sides of 1-4096 expected");
        ++at;
    }
    if (at >= lines.size() || lines[at].text != "palette") fail(at < lines.size() ? lines[at].number : 0, "'palette' expected");
    int paletteLine = lines[at++].number;

    // Maps a character code to its palette position, with -1 for characters that have no colour.
    // It serves both to catch duplicates and to translate the rows.
    std::array<int, 256> index;
    index.fill(-1);
    while (at < lines.size() && lines[at].text != "pixels") {
        const Line &line = lines[at++];
        const std::string &t = line.text;
        // For "A FF8000" the value starts at 2 and the length 8 - 2 leaves exactly the six digits
        // wanted. A line of one character gives npos and is refused.
        std::size_t value = t.find_first_not_of(" \t", 1);
        unsigned char key = static_cast<unsigned char>(t[0]);
        const char *form = transparencyAllowed ? "a colour is one printable character, a blank and RRGGBB or none"
                                               : "a colour is one printable character, a blank and RRGGBB";
        if (t.size() < 2 || (t[1] != ' ' && t[1] != '\t') || value == std::string::npos || key < 0x21 || key > 0x7E)
            fail(line.number, form);
        // Stays zero for "none". Black under a set mask bit is what lets the background show
        // through in an icon.
        std::array<std::uint8_t, 3> rgb{};
        bool none = t.compare(value, std::string::npos, "none") == 0;
        if (none) {
            if (!transparencyAllowed) fail(line.number, "'none' (transparent) is only for icons");
            if (picture.transparent >= 0) fail(line.number, "a second transparent colour");
        } else {
            if (t.size() - value != 6) fail(line.number, form);
            for (int i = 0; i < 3; ++i) {
                int high = HexDigit(t[value + 2 * i]), low = HexDigit(t[value + 2 * i + 1]);
                if (high < 0 || low < 0) fail(line.number, form);
                // "FF8000" becomes 255, 128, 0; for the middle pair, 8 * 16 + 0 = 128.
                rgb[i] = static_cast<std::uint8_t>(high * 16 + low);
            }
        }
        if (index[key] >= 0) fail(line.number, std::string("colour '") + t[0] + "' given twice");
        if (picture.colours.size() == 256) fail(line.number, "more than 256 colours");
        index[key] = static_cast<int>(picture.colours.size());
        if (none) picture.transparent = index[key];
        picture.colours.push_back(rgb);
    }
    if (picture.colours.empty()) fail(paletteLine, "the palette is empty");
    if (at >= lines.size()) fail(paletteLine, "'pixels' expected after the palette");
    int pixelsLine = lines[at++].number;
    // Each remaining line must be a row, so surplus lines are refused just like missing ones.
    if (lines.size() - at != static_cast<std::size_t>(picture.height))
        fail(pixelsLine, std::to_string(picture.height) + " rows expected, found " + std::to_string(lines.size() - at));

    picture.indices.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const Line &line = lines[at + static_cast<std::size_t>(y)];
        // Must precede the inner loop, which indexes the text by x up to the width.
        if (line.text.size() != static_cast<std::size_t>(picture.width))
            fail(line.number, std::to_string(picture.width) + " pixels expected, found " + std::to_string(line.text.size()));
        for (int x = 0; x < picture.width; ++x) {
            int i = index[static_cast<unsigned char>(line.text[static_cast<std::size_t>(x)])];
            if (i < 0) fail(line.number, std::string("'") + line.text[static_cast<std::size_t>(x)] + "' is not in the palette");
            picture.indices[static_cast<std::size_t>(y) * picture.width + x] = static_cast<std::uint8_t>(i);
        }
    }
    return picture;
}

// BITMAPINFOHEADER, the palette and the bottom-up 8-bit rows padded to 4
// bytes; shownHeight is the header's height (twice the picture's in an icon).
void WriteDib(BinaryWriter &out, const PixelPicture &picture, int shownHeight, std::size_t imageBytes)
{
    out.Dword(40);
    out.Dword(static_cast<std::uint32_t>(picture.width));
    out.Dword(static_cast<std::uint32_t>(shownHeight));
    out.Word(1); // planes
    out.Word(8); // bits per pixel
    out.Dword(0); // BI_RGB
    // For an icon this counts the mask as well as the colour rows, so the caller passes the sum.
    out.Dword(static_cast<std::uint32_t>(imageBytes));
    out.Dword(0);
    out.Dword(0);
    // The palette holds only the colours in use, so the count is stated; a reader would otherwise
    // assume 256 entries for 8 bits per pixel.
    out.Dword(static_cast<std::uint32_t>(picture.colours.size()));
    out.Dword(0);
    for (const auto &rgb : picture.colours) {
        // Blue goes in the low byte and green in the high one, then red with a zero byte above it.
        // Colour FF8000 gives the words 0x8000 and 0x00FF.
        out.Word(static_cast<std::uint16_t>(rgb[2] | (rgb[1] << 8)));
        out.Word(rgb[0]);
    }
}

std::vector<std::uint8_t> BottomUpRows(const PixelPicture &picture)
{
    // Rounds the width up to a multiple of 4: a width of 5 gives (5 + 3) / 4 * 4 = 8, so three
    // zero bytes pad each row.
    const std::size_t stride = (static_cast<std::size_t>(picture.width) + 3) / 4 * 4;
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(picture.height), 0);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.indices.begin() + static_cast<std::ptrdiff_t>(y) * picture.width, picture.width,
                    rows.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(picture.height - 1 - y)));
    return rows;
}

} // namespace

std::vector<std::uint8_t> PixelSourceBitmap(const std::vector<std::uint8_t> &bytes, const SourcePosition &where,
                                            const std::string &fileName)
{
    PixelPicture picture = ReadPicture(bytes, where, fileName, false);
    std::vector<std::uint8_t> rows = BottomUpRows(picture);
    BinaryWriter out;
    WriteDib(out, picture, picture.height, rows.size());
    std::vector<std::uint8_t> bitmap = out.Take();
    bitmap.insert(bitmap.end(), rows.begin(), rows.end());
    return bitmap;
}

std::vector<std::uint8_t> PixelSourceIcon(const std::vector<std::uint8_t> &bytes, const SourcePosition &where,
                                          const std::string &fileName)
{
    PixelPicture picture = ReadPicture(bytes, where, fileName, true);
    // A directory entry has one byte for each side, with 0 standing for 256, so larger pictures
    // cannot be described.
    if (picture.width > 256 || picture.height > 256)
        Refuse(where, fileName, 0, "an icon is at most 256 x 256 pixels");
    std::vector<std::uint8_t> rows = BottomUpRows(picture);
    // The AND mask: one bit a pixel, set where the picture is transparent.
    const std::size_t maskStride = (static_cast<std::size_t>(picture.width) + 31) / 32 * 4;
    // Rows are padded to 32 bits, so a width of 33 takes 8 bytes, and they run bottom-up like the
    // colour rows. The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Without a
    // "none" colour, transparent is -1, which equals no index, and the mask stays zero.
    std::vector<std::uint8_t> mask(maskStride * static_cast<std::size_t>(picture.height), 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.indices[static_cast<std::size_t>(y) * picture.width + x] == picture.transparent)
                mask[maskStride * static_cast<std::size_t>(picture.height - 1 - y) + x / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));

    BinaryWriter dib;
    // An icon's header gives the height of colour rows and mask together, hence the doubling.
    WriteDib(dib, picture, picture.height * 2, rows.size() + mask.size());
    std::vector<std::uint8_t> image = dib.Take();
    image.insert(image.end(), rows.begin(), rows.end());
    image.insert(image.end(), mask.begin(), mask.end());

    // The .ico file: its directory of one entry, then the picture.
    BinaryWriter out;
    out.Word(0); // reserved
    out.Word(1); // icon
    out.Word(1); // one picture
    std::uint8_t side[2] = {static_cast<std::uint8_t>(picture.width & 0xFF), static_cast<std::uint8_t>(picture.height & 0xFF)};
    out.Word(static_cast<std::uint16_t>(side[0] | (side[1] << 8))); // 256 is written as 0
    // The count fills the low byte and the reserved byte above it stays zero; 256 does not fit and
    // is written as 0.
    out.Word(static_cast<std::uint16_t>(picture.colours.size() >= 256 ? 0 : picture.colours.size())); // colours, reserved
    out.Word(1); // planes
    out.Word(8); // bits per pixel
    out.Dword(static_cast<std::uint32_t>(image.size()));
    // Where the picture starts: after the 6-byte directory header and its single 16-byte entry.
    out.Dword(6 + 16);
    std::vector<std::uint8_t> file = out.Take();
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

} // namespace rc
