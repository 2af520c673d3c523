// UTF-16 <-> UTF-8. Malformed input becomes U+FFFD: an unpaired surrogate,
// and each maximal ill-formed part of a UTF-8 sequence (Unicode's advice),
// so every text converts and the rest of it survives.
#include <cstdint>

#include "handset/text.h"
#include "text_internal.h"

namespace handset::text {

namespace {
// Converts in both directions one code point at a time: a decoder takes the next code point from
// the text and advances the index, and an encoder puts it into a small array that the public
// functions append to a string or copy to a bounded buffer. The decoders need an index inside the
// text and advance it by at least one, which is what ends the loops. Nothing is kept between
// calls.
constexpr char32_t kReplacement = 0xFFFD;

// A high half comes first in a pair and carries the upper ten bits; the low half carries the lower
// ten.
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One code point of UTF-16 from text[i]; advances i.
char32_t NextUtf16(std::u16string_view text, size_t &i)
{
    const char16_t c = text[i++];
    // The bound is tested before the next unit is read. A high half without a partner uses up only
    // itself, so the unit after it is decoded in its own right.
    if (IsHigh(c) && i < text.size() && IsLow(text[i])) {
        // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i++] - 0xDC00);
    }
    if (IsHigh(c) || IsLow(c)) return kReplacement;
    return c;
}

// UTF-8 bytes of a code point into out; returns their count.
int EncodeUtf8(char32_t c, char out[4])
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        // U+00E9 splits into 3 and 0x29, which gives C3 A9.
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    // A pair yields at most 0x10FFFF, so the lead byte is at most F4.
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Undoes the pair arithmetic of NextUtf16: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
// 0x3D give D83D and lower ten 0x200 give DE00.
int EncodeUtf16(char32_t c, char16_t out[2])
{
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    c -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return 2;
}

// Null becomes an empty view. The view borrows the text and must not outlive it.
std::u16string_view ViewOf(const WCHAR *text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, wcslen(text));
}
} // namespace

char32_t NextUtf8(std::string_view text, size_t &i)
{
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers.
    const auto byte = [&](size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i++);
    if (lead < 0x80) return lead;
    int more;
    char32_t value;
    std::uint8_t low = 0x80, high = 0xBF; // the range of the first continuation byte
    // C0 and C1 could only start overlong forms and 80 to BF only continue a sequence, so they
    // fall through to the replacement.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing above U+10FFFF
    } else {
        return kReplacement;
    }
    // The narrowed range holds for the first continuation byte; the loop step widens it again. E2
    // 82 AC builds up as 2, 0x82, 0x20AC.
    for (int k = 0; k < more; ++k, low = 0x80, high = 0xBF) {
        if (i >= text.size() || byte(i) < low || byte(i) > high) return kReplacement; // that byte starts anew
        value = (value << 6) | (byte(i++) & 0x3F);
    }
    return value;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    char bytes[4];
    for (size_t i = 0; i < text.size();) out.append(bytes, static_cast<size_t>(EncodeUtf8(NextUtf16(text, i), bytes)));
    return out;
}

std::string ToUtf8(const WCHAR *text) { return ToUtf8(ViewOf(text)); }

std::u16string ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, as no sequence gives more UTF-16 units than it has bytes.
    out.reserve(text.size());
    char16_t units[2];
    for (size_t i = 0; i < text.size();) out.append(units, static_cast<size_t>(EncodeUtf16(NextUtf8(text, i), units)));
    return out;
}

bool ToUtf8(const WCHAR *text, char *buffer, size_t size)
{
    // There is no room for a NUL, and size - 1 below would wrap around.
    if (size == 0) return false;
    const std::u16string_view view = ViewOf(text);
    size_t used = 0;
    char bytes[4];
    for (size_t i = 0; i < view.size();) {
        const int n = EncodeUtf8(NextUtf16(view, i), bytes);
        // The character goes in whole or not at all, and one byte stays free for the NUL.
        if (used + static_cast<size_t>(n) > size - 1) {
            buffer[used] = 0;
            return false;
        }
        for (int k = 0; k < n; ++k) buffer[used++] = bytes[k];
    }
    buffer[used] = 0;
    return true;
}

bool ToUtf16(std::string_view text, WCHAR *buffer, size_t size)
{
    if (size == 0) return false;
    size_t used = 0;
    char16_t units[2];
    for (size_t i = 0; i < text.size();) {
        const int n = EncodeUtf16(NextUtf8(text, i), units);
        // A pair counts as two units, so with size 3 it does not fit after one character.
        if (used + static_cast<size_t>(n) > size - 1) {
            buffer[used] = 0;
            return false;
        }
        for (int k = 0; k < n; ++k) buffer[used++] = units[k];
    }
    buffer[used] = 0;
    return true;
}

} // namespace handset::text
