/*
 * Takes UTF-16 text to blended pixels in steps that share one set of indexes. DecodeText makes
 * code points, ResolvePrefixes may shorten them and notes which are underlined, SplitLines cuts
 * the result into ranges with widths, and PaintRun draws one range. Ranges and underline flags
 * refer to the text after the prefixes are gone, so that step has to come before splitting.
 * Measuring and painting both add up the advances of the Strike's glyphs, which keeps alignment
 * and drawing in step.
 */
#include "text_layout.h"

#include <algorithm>

#include "pixels.h"

namespace handset::gdi {

// A negative count reads up to the terminating zero, and null text gives an empty result. The
// result can be shorter than the input, as a surrogate pair becomes one code point.
std::u32string DecodeText(const WCHAR *text, int count)
{
    std::u32string out;
    if (!text) return out;
    std::size_t n = count < 0 ? std::char_traits<char16_t>::length(text) : static_cast<std::size_t>(count);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        // The check against n keeps a pair that the count cuts in half from being read past the
        // end; its first half then becomes U+FFFD like any other unpaired surrogate.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        out.push_back(c);
    }
    return out;
}

// Turns "R&&D &File" into "R&D File" with the F underlined. The flags stay as long as the text,
// one for each character, and a single ampersand at the very end just disappears.
void ResolvePrefixes(std::u32string &text, std::vector<bool> &underlined)
{
    std::u32string out;
    underlined.clear();
    bool mark = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'&' && !mark) {
            if (i + 1 < text.size() && text[i + 1] == U'&') {
                out.push_back(U'&');
                underlined.push_back(false);
                ++i;
            } else {
                mark = true;
            }
            continue;
        }
        out.push_back(c);
        // An ampersand before a line break is used up there and doesn't carry over to the next
        // line.
        underlined.push_back(mark && c != U'\n' && c != U'\r');
        mark = false;
    }
    text = std::move(out);
}

int RunWidth(Strike &strike, const std::u32string &text, std::size_t begin, std::size_t end)
{
    std::u32string run(text.begin() + static_cast<std::ptrdiff_t>(begin), text.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<const Glyph *> glyphs;
    strike.Glyphs(run, glyphs);
    int width = 0;
    for (const Glyph *g : glyphs) width += g->advance;
    return width;
}

namespace {

// Fills each line with as many words as fit. With a space of 4, three words of 20 and a limit of
// 50, the first line takes 20 + 4 + 20 = 44; the third word would make 68 and starts a second
// line.
void WrapParagraph(Strike &strike, const std::u32string &text, std::size_t begin, std::size_t end, int wrapWidth,
                   std::vector<TextLine> &lines)
{
    const int space = strike.Advance(U' ');
    std::size_t position = begin;
    while (true) {
        std::size_t lineBegin = position, contentEnd = position, cursor = position, next = end;
        int width = 0;
        bool placed = false;
        while (cursor < end) {
            int spaces = 0;
            while (cursor < end && text[cursor] == U' ') {
                spaces += space;
                ++cursor;
            }
            std::size_t wordBegin = cursor;
            while (cursor < end && text[cursor] != U' ') ++cursor;
            if (wordBegin == cursor) break;   // trailing spaces take no room
            int word = RunWidth(strike, text, wordBegin, cursor);
            // The first word of a line is taken even if it is too wide. Without that, position
            // would not move and the loop would not end.
            if (placed && width + spaces + word > wrapWidth) {
                next = wordBegin;   // the spaces at the break are dropped
                break;
            }
            // Spaces at the start of a paragraph count towards its first line, while those at a
            // break belong to neither line.
            width += spaces + word;
            contentEnd = cursor;
            placed = true;
        }
        // Also reached for an empty paragraph, which gives a line of width 0 and so keeps its
        // height.
        lines.push_back(TextLine{lineBegin, contentEnd, width});
        if (next >= end) return;
        position = next;
    }
}

} // namespace

// Returns at least one line. A negative wrapWidth means no wrapping, and a single line keeps its
// break characters in the run.
std::vector<TextLine> SplitLines(Strike &strike, const std::u32string &text, bool singleLine, int wrapWidth)
{
    std::vector<TextLine> lines;
    if (singleLine) {
        lines.push_back(TextLine{0, text.size(), RunWidth(strike, text, 0, text.size())});
        return lines;
    }
    std::size_t begin = 0;
    while (true) {
        std::size_t end = begin;
        while (end < text.size() && text[end] != U'\n' && text[end] != U'\r') ++end;
        if (wrapWidth >= 0) {
            WrapParagraph(strike, text, begin, end, wrapWidth, lines);
        } else {
            lines.push_back(TextLine{begin, end, RunWidth(strike, text, begin, end)});
        }
        // Text that ends in a break goes round once more and gets an empty last line: "A\n" makes
        // two lines.
        if (end >= text.size()) break;
        begin = end + 1;
        // Carriage return and line feed together are one break; the other way round they are two.
        if (text[end] == U'\r' && begin < text.size() && text[begin] == U'\n') ++begin;
    }
    return lines;
}

// Draws text[begin, end) with (x, y) as the top left of the line in surface coordinates. A limit
// narrows the canvas's clip, and without flags nothing is underlined.
void PaintRun(Canvas &canvas, Strike &strike, const std::u32string &text, const std::vector<bool> *underlined,
              std::size_t begin, std::size_t end, int x, int y, COLORREF colour, const RECT *limit)
{
    std::u32string run(text.begin() + static_cast<std::ptrdiff_t>(begin), text.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<const Glyph *> glyphs;
    strike.Glyphs(run, glyphs);
    std::vector<RECT> clip = canvas.clip.Rects();
    if (limit) {
        // The rectangles must not overlap, since a pixel lying in two of them would be blended
        // twice and come out too strong.
        Region region = Region::FromDisjoint(std::move(clip));
        region.Intersect(*limit);
        clip = region.Rects();
    }
    const int baseline = y + strike.ascent;
    int pen = x;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph &g = *glyphs[i];
        // With the pen at 10, left 1 and width 6 the glyph covers columns 11 to 16. With the
        // baseline at 20, top 9 and 9 rows it covers rows 11 to 19.
        RECT box{pen + g.left, baseline - g.top, pen + g.left + g.width, baseline - g.top + g.rows};
        for (const RECT &c : clip) {
            RECT r = IntersectRects(c, box);
            if (RectEmpty(r)) continue;
            for (int py = r.top; py < r.bottom; ++py) {
                // Counted from the top of the glyph's box and not of the clipped part, so a cut
                // glyph still shows the right rows. Coverage has g.width bytes a row without
                // padding.
                const std::uint8_t *coverage = g.coverage.data() + static_cast<std::size_t>(py - box.top) * g.width;
                for (int px = r.left; px < r.right; ++px) {
                    unsigned a = coverage[px - box.left];
                    if (a) BlendPixel(canvas.surface, canvas.pixels, px, py, colour, a);
                }
            }
        }
        // The flags cover the whole text, the glyphs just this run, hence begin + i. This relies
        // on one glyph for each code point, in order.
        if (underlined && (*underlined)[begin + i]) {
            // One row high, just below the baseline, and as wide as the advance, so neighbouring
            // underlines would join.
            RECT line{pen, baseline + 1, pen + g.advance, baseline + 2};
            for (const RECT &c : clip) {
                RECT r = IntersectRects(c, line);
                for (int px = r.left; px < r.right; ++px) BlendPixel(canvas.surface, canvas.pixels, px, r.top, colour, 255);
            }
        }
        pen += g.advance;
    }
}

} // namespace handset::gdi
