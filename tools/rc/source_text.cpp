/*
 * Loads files as raw bytes or checked text and converts between UTF-8, code points and UTF-16.
 * ReadSourceText validates the whole text once, which lets DecodeUtf8 step through it later
 * without checks of its own. A code point from DecodeUtf8 can go straight to AppendUtf16.
 */
#include "source_text.h"

#include <fstream>
#include <iterator>

namespace rc {

// An empty file gives an empty vector; nullopt means that opening or reading failed.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

namespace {

// Length of the valid UTF-8 sequence at text[pos], or 0.
std::size_t ValidSequenceLength(const std::string &text, std::size_t pos)
{
    // Plain char may be signed, and a negative lead byte would pass the ASCII test below.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    char32_t value;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    // Smallest value allowed for each length, indexed by length. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong; surrogates and values above 0x10FFFF are refused too.
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string ReadSourceText(const std::string &path, const SourcePosition &includedFrom)
{
    auto bytes = ReadFileBytes(path);
    if (!bytes)
        throw RcError(includedFrom, "cannot open '" + path + "'");
    std::string text(bytes->begin(), bytes->end());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    int line = 1;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = ValidSequenceLength(text, pos);
        if (length == 0)
            throw RcError({path, line}, "invalid UTF-8");
        // Counted after the check, so an error names the line holding the bad byte.
        if (text[pos] == '\n')
            ++line;
        pos += length;
    }
    return text;
}

void AppendUtf16(std::u16string &out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and gives D83D DE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

char32_t DecodeUtf8(const std::string &text, std::size_t &pos)
{
    auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes.
    char32_t value = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    return value;
}

} // namespace rc
