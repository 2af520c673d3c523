// Rectangle arithmetic; right and bottom are exclusive.
#include <algorithm>

#include "handset/gdi.h"

namespace {

// Inverted rectangles count as empty too, not just those of zero width or height.
bool Empty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

} // namespace

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect) return FALSE;
    // Both sides move, so the width changes by twice dx: {10, 10, 20, 20} inflated by 2 and 3
    // becomes {8, 7, 22, 23}. Negative amounts shrink, and may leave an inverted rectangle, which
    // is not normalised here.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT result, const RECT *a, const RECT *b)
{
    if (!result || !a || !b) return FALSE;
    // Computed in a local first, so result may point to a or b. Rectangles that only touch have no
    // overlap: right edge 5 against left edge 5 gives a width of 0.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (Empty(r)) {
        *result = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *result = r;
    return TRUE;
}

BOOL UnionRect(LPRECT result, const RECT *a, const RECT *b)
{
    if (!result || !a || !b) return FALSE;
    // An empty rectangle must not take part in the minimum and maximum: {0, 0, 0, 0} joined with
    // {50, 50, 60, 60} would otherwise stretch back to the origin.
    if (Empty(*a) && Empty(*b)) {
        *result = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (Empty(*a)) {
        *result = *b;
    } else if (Empty(*b)) {
        *result = *a;
    } else {
        *result = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                       std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

// The difference when it is one rectangle (the subtracted one spans the
// source in one direction from an edge), else the source unchanged.
BOOL SubtractRect(LPRECT result, const RECT *source, const RECT *subtracted)
{
    if (!result || !source || !subtracted) return FALSE;
    RECT src = *source;
    RECT out = src;
    RECT cut{std::max(src.left, subtracted->left), std::max(src.top, subtracted->top),
             std::min(src.right, subtracted->right), std::min(src.bottom, subtracted->bottom)};
    if (!Empty(src) && !Empty(cut)) {
        // A full-width cut at the top or bottom leaves one rectangle: {0, 0, 10, 10} less {0, 0,
        // 10, 4} is {0, 4, 10, 10}. A full-width band through the middle would leave two, so out
        // stays the source.
        if (cut.left == src.left && cut.right == src.right) {
            if (cut.top == src.top) {
                out.top = cut.bottom;
            } else if (cut.bottom == src.bottom) {
                out.bottom = cut.top;
            }
        } else if (cut.top == src.top && cut.bottom == src.bottom) {
            if (cut.left == src.left) {
                out.left = cut.right;
            } else if (cut.right == src.right) {
                out.right = cut.left;
            }
        }
    }
    // Reached by an empty source and by one that is wholly covered, where out.top has moved down
    // to the bottom edge.
    if (Empty(out)) {
        *result = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *result = out;
    return TRUE;
}

// Null counts as empty.
BOOL IsRectEmpty(const RECT *rect) { return !rect || Empty(*rect); }

BOOL PtInRect(const RECT *rect, POINT point)
{
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
