// Word-wrapping the pieces into lines. A word wider than the view stays
// whole on a line of its own.
#include "html_layout.h"

#include <algorithm>

namespace htmlview {

// Turns the parser's flat list of pieces into lines with positions. LayOut walks the pieces once,
// measures each with the font its style asks for, and hands a full line to Close, which settles
// the baseline and the height and moves y down. Centring is a second pass, since it needs each
// line's final width. Positions start at 0,0; margins and scrolling are left to the caller.
int FontHeight(int size)
{
    static const int heights[7] = {8, 10, 12, 14, 18, 24, 36};
    return heights[std::clamp(size, 1, 7) - 1];
}

namespace {

struct Measure {
    int width = 0, height = 0, ascent = 0;
};

// Height and ascent come from the font and not from the letters, so words in the same font line up
// whatever they contain.
Measure MeasureText(HDC dc, HFONT font, const std::u16string &text)
{
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    return Measure{static_cast<int>(size.cx), static_cast<int>(tm.tmHeight), static_cast<int>(tm.tmAscent)};
}

// Only an empty line uses emptyHeight. The caller must reset its own x and pending space
// afterwards.
void Close(std::vector<Line> &lines, Line &line, int &y, int emptyHeight)
{
    if (line.items.empty()) {
        line.height = emptyHeight;
        line.ascent = emptyHeight;
    } else {
        // Every piece sits on the line's baseline.
        line.ascent = 0;
        for (const Placed &p : line.items) line.ascent = std::max(line.ascent, p.ascent);
        line.height = 0;
        // A word of ascent 10 and height 12 beside a picture 16 high: the line's ascent is 16, the
        // word reaches 16 - 10 + 12 = 18, so the line is 18 high.
        for (const Placed &p : line.items) line.height = std::max(line.height, line.ascent - p.ascent + p.height);
    }
    line.y = y;
    y += line.height;
    lines.push_back(std::move(line));
    line = Line{};
}

} // namespace

std::vector<Line> LayOut(HDC dc, const Parsed &parsed, int width, const FontFor &fonts, const PictureSize &pictures)
{
    std::vector<Line> lines;
    Line line;
    int x = 0, y = 0, pendingSpace = 0;
    for (std::size_t i = 0; i < parsed.pieces.size(); ++i) {
        const Piece &piece = parsed.pieces[i];
        HFONT font = fonts(piece.style.size, piece.style.bold);
        switch (piece.kind) {
        case Piece::Kind::Break:
            // A break after some pieces just ends their line; a second one in a row finds the line
            // empty and makes a blank line as high as its font.
            Close(lines, line, y, MeasureText(dc, font, u" ").height);
            x = pendingSpace = 0;
            break;
        case Piece::Kind::Space:
            // The space is held back until a piece follows on the same line, so it counts neither
            // at the start nor at the end of a line.
            if (!line.items.empty()) pendingSpace = MeasureText(dc, font, u" ").width;
            break;
        case Piece::Kind::Word:
        case Piece::Kind::Image: {
            Placed placed;
            placed.piece = static_cast<int>(i);
            if (piece.kind == Piece::Kind::Word) {
                Measure m = MeasureText(dc, font, piece.text);
                placed.width = m.width;
                placed.height = m.height;
                placed.ascent = m.ascent;
            } else {
                SIZE size = pictures(piece.image);
                placed.width = static_cast<int>(size.cx);
                placed.height = placed.ascent = static_cast<int>(size.cy);
            }
            // With width 100, x 60 and a space of 4, a word of 36 still fits and one of 37 wraps.
            // The check for an empty line lets a piece that is too wide stand alone instead of
            // wrapping forever.
            if (!line.items.empty() && x + pendingSpace + placed.width > width) {
                Close(lines, line, y, 0);
                x = pendingSpace = 0;
            }
            placed.x = x + pendingSpace;
            x = placed.x + placed.width;
            pendingSpace = 0;
            line.items.push_back(placed);
            break;
        }
        }
    }
    if (!line.items.empty()) Close(lines, line, y, 0);
    // Centred lines: by the style of their first piece.
    for (Line &l : lines) {
        if (l.items.empty() || !parsed.pieces[static_cast<std::size_t>(l.items.front().piece)].style.centre) continue;
        int used = l.items.back().x + l.items.back().width;
        // 60 used of 100 shifts by 20; a line wider than the view stays at the left edge.
        int shift = std::max(0, (width - used) / 2);
        for (Placed &p : l.items) p.x += shift;
    }
    return lines;
}

} // namespace htmlview
