// DrawTextW, ExtTextOutW and the DC's text settings.
#include <algorithm>

#include "fill.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/gdi.h"
#include "handset/kernel.h"
#include "text_layout.h"

using namespace handset::gdi;

namespace {

// The flags DrawTextW accepts. DT_LEFT is zero and so has no bit to list.
constexpr UINT kDrawTextFormats =
    DT_CENTER | DT_RIGHT | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX;

} // namespace

// DT_SINGLELINE, DT_VCENTER (single lines), DT_NOPREFIX, DT_LEFT, DT_CENTER,
// DT_RIGHT, DT_WORDBREAK, DT_CALCRECT; clipped to the rectangle.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    if (format & ~kDrawTextFormats) HANDSET_UNSUPPORTED("DrawTextW", "format flag", ERROR_INVALID_PARAMETER, 0);
    DcGuard context(dc);
    if (!context) return 0;
    // A count of -1 means up to the terminating zero. Null text passes only with a count of 0.
    if (!rect || count < -1 || (!text && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Strike *strike = DcStrike(*context);
    if (!strike) return 0;

    std::u32string chars = DecodeText(text, count);
    std::vector<bool> underlined;
    bool prefixes = !(format & DT_NOPREFIX);
    // Takes the ampersands out of chars and fills underlined with one entry for each character
    // left. It has to run before the lines are split, as their positions refer to the shortened
    // text.
    if (prefixes) ResolvePrefixes(chars, underlined);
    bool singleLine = format & DT_SINGLELINE;
    // -1 turns wrapping off, and DT_SINGLELINE wins over DT_WORDBREAK. A rectangle with its edges
    // swapped counts as width 0, which puts each word on its own line.
    int wrapWidth = (format & DT_WORDBREAK) && !singleLine ? std::max(0, rect->right - rect->left) : -1;
    std::vector<TextLine> lines = SplitLines(*strike, chars, singleLine, wrapWidth);
    const int lineHeight = strike->Height();
    // SplitLines returns at least one line, so even empty text has the height of one.
    const int height = lineHeight * static_cast<int>(lines.size());

    // Measures without drawing. Left and top stay; right and bottom move to fit the widest line
    // and all the lines, whatever the alignment flags say.
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const TextLine &line : lines) width = std::max(width, line.width);
        // The sum is made in 64 bits and capped, so a rectangle far to the right can't overflow.
        rect->right = static_cast<LONG>(std::min<long long>(0ll + rect->left + width, INT32_MAX));
        rect->bottom = static_cast<LONG>(std::min<long long>(0ll + rect->top + height, INT32_MAX));
        return height;
    }

    Canvas canvas;
    // With nothing to draw on, the caller still gets the height.
    if (!canvas.Open(*context)) return height;
    const DcState &s = context->state;
    // From here on positions are in surface coordinates, and this rectangle is also the clip for
    // boxes and glyphs.
    RECT limit = canvas.ToSurface(*rect);
    int y = limit.top;
    // A line of 14 in a rectangle of 24 starts 5 rows down. A line of 14 in one of 10 starts 2
    // rows above it, and the clip cuts it at both ends.
    if (singleLine && (format & DT_VCENTER)) y = limit.top + (limit.bottom - limit.top - lineHeight) / 2;
    for (const TextLine &line : lines) {
        int x = limit.left;
        if (format & DT_CENTER) {
            x = limit.left + (limit.right - limit.left - line.width) / 2;
        } else if (format & DT_RIGHT) {
            x = limit.right - line.width;
        }
        // Fills the box behind the line's own width, not the whole rectangle, and does so before
        // the glyphs are blended over it.
        if (s.backgroundMode == OPAQUE) {
            FillArea(canvas, IntersectRects(RECT{x, y, x + line.width, y + lineHeight}, limit), s.backgroundColour);
        }
        PaintRun(canvas, *strike, chars, prefixes ? &underlined : nullptr, line.begin, line.end, x, y, s.textColour,
                 &limit);
        y += lineHeight;
    }
    // Counts all lines, including those the rectangle cut off.
    return height;
}

// (x, y) the top left of the text; ETO_OPAQUE and ETO_CLIPPED; no spacing array.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count, const int *spacing)
{
    if (options & ~static_cast<UINT>(ETO_OPAQUE | ETO_CLIPPED))
        HANDSET_UNSUPPORTED("ExtTextOutW", "option", ERROR_INVALID_PARAMETER, FALSE);
    if (spacing) HANDSET_UNSUPPORTED("ExtTextOutW", "spacing array", ERROR_INVALID_PARAMETER, FALSE);
    DcGuard context(dc);
    if (!context) return FALSE;
    if (!text && count > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A font is needed just for text. A call with a count of 0 can therefore serve as a plain
    // rectangle fill.
    Strike *strike = nullptr;
    if (count > 0 && !(strike = DcStrike(*context))) return FALSE;

    Canvas canvas;
    if (!canvas.Open(*context)) return TRUE;
    const DcState &s = context->state;
    // Comes before the text, which is drawn over it, and before the return for empty text, so the
    // fill happens either way.
    if ((options & ETO_OPAQUE) && rect) FillArea(canvas, canvas.ToSurface(*rect), s.backgroundColour);
    if (count == 0) return TRUE;

    std::u32string chars = DecodeText(text, static_cast<int>(count));
    RECT limit{};
    // Null means no limit beyond the canvas's own clip.
    const RECT *clip = nullptr;
    if ((options & ETO_CLIPPED) && rect) {
        limit = canvas.ToSurface(*rect);
        clip = &limit;
    }
    // Adds in 64 bits before clamping, so a large coordinate plus the offset can't overflow.
    int sx = Canvas::Clamp(0ll + x + canvas.offset.x), sy = Canvas::Clamp(0ll + y + canvas.offset.y);
    // Independent of ETO_OPAQUE: this box is as wide as the text and may reach past the rectangle
    // unless ETO_CLIPPED is set.
    if (s.backgroundMode == OPAQUE) {
        RECT box{sx, sy, sx + RunWidth(*strike, chars, 0, chars.size()), sy + strike->Height()};
        FillArea(canvas, clip ? IntersectRects(box, *clip) : box, s.backgroundColour);
    }
    // The text goes out as one run: ampersands are not resolved and line breaks don't start a new
    // line.
    PaintRun(canvas, *strike, chars, nullptr, 0, chars.size(), sx, sy, s.textColour, clip);
    return TRUE;
}

// TRANSPARENT or OPAQUE; the previous mode, 0 on error.
int SetBkMode(HDC dc, int mode)
{
    DcGuard context(dc);
    if (!context) return 0;
    // A refused mode leaves the DC's setting as it was.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int previous = context->state.backgroundMode;
    context->state.backgroundMode = mode;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    DcGuard context(dc);
    if (!context) return CLR_INVALID;
    COLORREF previous = context->state.backgroundColour;
    // Keeps the three colour bytes, so a colour stored here can't later be returned looking like
    // CLR_INVALID.
    context->state.backgroundColour = colour & 0xFFFFFF;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    DcGuard context(dc);
    if (!context) return CLR_INVALID;
    COLORREF previous = context->state.textColour;
    context->state.textColour = colour & 0xFFFFFF;
    return previous;
}
