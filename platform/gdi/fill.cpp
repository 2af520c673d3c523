// FillRect, Rectangle and lines.
#include "fill.h"

#include <cstdlib>
#include <utility>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/gdi.h"
#include "handset/kernel.h"

namespace handset::gdi {

void FillArea(Canvas &canvas, const RECT &rect, COLORREF colour)
{
    if (RectEmpty(rect)) return;
    std::uint32_t packed = Pack(canvas.surface, canvas.pixels, colour);
    for (const RECT &c : canvas.clip.Rects()) {
        // The clip lies inside the surface, so cutting rect against each of its pieces is what
        // keeps FillSpan within the pixel memory. Callers may pass a rect that reaches outside.
        RECT r = IntersectRects(c, rect);
        if (RectEmpty(r)) continue;
        for (int y = r.top; y < r.bottom; ++y) FillSpan(canvas.surface, r.left, y, r.right - r.left, packed);
    }
}

} // namespace handset::gdi

using namespace handset::gdi;

// A brush, or COLOR_x + 1 in its place; right and bottom exclusive.
int FillRect(HDC dc, const RECT *rect, HBRUSH brush)
{
    DcGuard context(dc);
    if (!context) return 0;
    COLORREF colour = 0;
    bool null = false;
    if (!rect || !ResolveBrush(brush, colour, null)) {
        SetLastError(rect ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    Canvas canvas;
    // A null brush or a DC with nothing to draw into counts as success; the arguments have been
    // checked by then.
    if (null || !canvas.Open(*context)) return 1;
    FillArea(canvas, canvas.ToSurface(*rect), colour);
    return 1;
}

// Outline with the current pen, inside with the current brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    DcGuard context(dc);
    if (!context) return FALSE;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Canvas canvas;
    if (!canvas.Open(*context)) return TRUE;
    const Pen &pen = *context->state.pen;
    const Brush &brush = *context->state.brush;
    RECT r = canvas.ToSurface(RECT{left, top, right, bottom});
    if (pen.null) {
        // As on the handset: without an outline the figure is a pixel smaller.
        if (!brush.null) FillArea(canvas, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, brush.colour);
        return TRUE;
    }
    // The inside leaves a one-pixel frame for the pen. For 10,10,14,13 the brush fills columns 11
    // and 12 of row 11, and the pen takes rows 10 and 12 and columns 10 and 13. With a null pen
    // the brush fills columns 10 to 12 of rows 10 and 11.
    if (!brush.null) FillArea(canvas, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush.colour);
    FillArea(canvas, RECT{r.left, r.top, r.right, r.top + 1}, pen.colour);
    FillArea(canvas, RECT{r.left, r.bottom - 1, r.right, r.bottom}, pen.colour);
    FillArea(canvas, RECT{r.left, r.top, r.left + 1, r.bottom}, pen.colour);
    FillArea(canvas, RECT{r.right - 1, r.top, r.right, r.bottom}, pen.colour);
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    DcGuard context(dc);
    if (!context) return FALSE;
    if (previous) *previous = context->state.position;
    // Kept in logical coordinates; LineTo adds the offset when it draws, so a viewport change in
    // between moves the starting point as well.
    context->state.position = POINT{x, y};
    return TRUE;
}

// One-pixel lines with the current pen; the end point is left out.
BOOL LineTo(HDC dc, int x, int y)
{
    DcGuard context(dc);
    if (!context) return FALSE;
    POINT from = context->state.position;
    // The position moves before the checks below, so a null pen or a missing surface doesn't break
    // a chain of LineTo calls.
    context->state.position = POINT{x, y};
    const Pen &pen = *context->state.pen;
    Canvas canvas;
    if (pen.null || !canvas.Open(*context)) return TRUE;
    std::uint32_t packed = Pack(canvas.surface, canvas.pixels, pen.colour);
    // The 0ll makes the sum a long long, so it can't overflow before Clamp brings it into range.
    int x0 = Canvas::Clamp(0ll + from.x + canvas.offset.x), y0 = Canvas::Clamp(0ll + from.y + canvas.offset.y);
    int x1 = Canvas::Clamp(0ll + x + canvas.offset.x), y1 = Canvas::Clamp(0ll + y + canvas.offset.y);
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    // Steps along x, y or both as the error term tells. From 0,0 to 3,1 it starts with dx 3, dy -1
    // and error 2 and draws 0,0, then 1,0, then 2,1; it stops on reaching 3,1 without drawing it.
    // Equal end points draw nothing.
    while (x0 != x1 || y0 != y1) {
        for (const RECT &c : canvas.clip.Rects()) {
            if (x0 >= c.left && x0 < c.right && y0 >= c.top && y0 < c.bottom) {
                FillSpan(canvas.surface, x0, y0, 1, packed);
                // A pixel lies in at most one clip piece, so the search can end here.
                break;
            }
        }
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
    return TRUE;
}
