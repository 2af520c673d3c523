// Text as the drawing calls see it: UTF-16 decoded to characters, '&'
// prefixes resolved, lines split and word-wrapped, and glyph runs painted.
#pragma once

#include <string>
#include <vector>

#include "device_context.h"
#include "font_engine.h"

namespace handset::gdi {

// The strike of the DC's font; null with last error when it cannot draw
// (the font files are missing).
Strike *DcStrike(const Dc &dc);

// count -1: up to the terminator. Unpaired surrogates become U+FFFD.
std::u32string DecodeText(const WCHAR *text, int count);

// Without DT_NOPREFIX: "&&" is '&', '&' marks the next character, which is
// underlined; a last lone '&' is dropped.
void ResolvePrefixes(std::u32string &text, std::vector<bool> &underlined);

struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    int width = 0;
};

int RunWidth(Strike &strike, const std::u32string &text, std::size_t begin, std::size_t end);

// Lines at "\r\n", "\n" or "\r"; with wrapWidth >= 0 also before a word
// that would pass it (a word wider than that stays whole on its line).
std::vector<TextLine> SplitLines(Strike &strike, const std::u32string &text, bool singleLine, int wrapWidth);

// Paints text[begin, end) with the top left of its cell at (x, y), surface
// coordinates, inside the canvas clip and `limit` when given.
void PaintRun(Canvas &canvas, Strike &strike, const std::u32string &text, const std::vector<bool> *underlined,
              std::size_t begin, std::size_t end, int x, int y, COLORREF colour, const RECT *limit);

} // namespace handset::gdi
