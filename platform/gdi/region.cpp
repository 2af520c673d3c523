/*
 * Holds an area as a list of rectangles and does set arithmetic on it. The operations rely on the
 * rectangles in rects_ not overlapping, so Intersect and Offset can work piece by piece. Adding
 * and subtracting both go through AppendDifference, which cuts one rectangle around another.
 * Pieces are not merged back together, so one area can be held as different lists, and equality
 * therefore works by subtraction instead of comparing lists.
 */
#include "platform/internal/region.h"

#include <algorithm>

#include "handset/gdi.h"

namespace handset {

RECT IntersectRects(const RECT &a, const RECT &b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (RectEmpty(r)) return RECT{0, 0, 0, 0};
    return r;
}

namespace {

// Appends the parts of a that lie outside b (at most four rectangles).
void AppendDifference(const RECT &a, const RECT &b, std::vector<RECT> &out)
{
    RECT i = IntersectRects(a, b);
    if (RectEmpty(i)) {
        out.push_back(a);
        return;
    }
    // The top and bottom strips take the full width of a, and the side strips only the height of
    // the overlap, so the pieces cannot overlap. {0, 0, 10, 10} less {3, 3, 6, 6} gives {0, 0, 10,
    // 3}, {0, 6, 10, 10}, {0, 3, 3, 6} and {6, 3, 10, 6}.
    if (a.top < i.top) out.push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back(RECT{i.right, i.top, a.right, i.bottom});
}

// Far beyond any surface, and far from overflowing when offset.
constexpr LONG kFar = 1 << 28;

} // namespace

// The caller vouches that the rectangles do not overlap; only empty ones are dropped here.
Region Region::FromDisjoint(std::vector<RECT> rects)
{
    Region region;
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const RECT &r) { return RectEmpty(r); }), rects.end());
    region.rects_ = std::move(rects);
    return region;
}

Region Region::Everything() { return Region(RECT{-kFar, -kFar, kFar, kFar}); }

// Judged by the number of pieces, not the shape: two rectangles that together form one larger
// rectangle still report COMPLEXREGION.
int Region::Kind() const
{
    if (rects_.empty()) return NULLREGION;
    return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Region::Bounds() const
{
    if (rects_.empty()) return RECT{0, 0, 0, 0};
    RECT b = rects_.front();
    for (const RECT &r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void Region::Add(const RECT &rect)
{
    if (RectEmpty(rect)) return;
    // Keep the pieces disjoint: add only what no existing rectangle covers.
    std::vector<RECT> pieces{rect};
    for (const RECT &have : rects_) {
        std::vector<RECT> next;
        // Each existing rectangle cuts whatever the earlier ones left over, so what survives the
        // loop is new area only.
        for (const RECT &p : pieces) AppendDifference(p, have, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region &other)
{
    for (const RECT &r : other.rects_) Add(r);
}

void Region::Subtract(const RECT &rect)
{
    if (RectEmpty(rect) || rects_.empty()) return;
    std::vector<RECT> next;
    next.reserve(rects_.size() + 4);
    for (const RECT &r : rects_) AppendDifference(r, rect, next);
    rects_.swap(next);
}

void Region::Subtract(const Region &other)
{
    for (const RECT &r : other.rects_) Subtract(r);
}

void Region::Intersect(const RECT &rect)
{
    std::vector<RECT> next;
    for (const RECT &r : rects_) {
        RECT i = IntersectRects(r, rect);
        if (!RectEmpty(i)) next.push_back(i);
    }
    rects_.swap(next);
}

void Region::Intersect(const Region &other)
{
    std::vector<RECT> next;
    for (const RECT &a : rects_) {
        for (const RECT &b : other.rects_) {
            RECT i = IntersectRects(a, b);
            if (!RectEmpty(i)) next.push_back(i);
        }
    }
    rects_.swap(next);  // pieces of disjoint sets stay disjoint
}

void Region::Offset(LONG dx, LONG dy)
{
    for (RECT &r : rects_) r = OffsetRectBy(r, dx, dy);
}

bool Region::Contains(LONG x, LONG y) const
{
    for (const RECT &r : rects_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

bool Region::Intersects(const RECT &rect) const
{
    for (const RECT &r : rects_)
        if (!RectEmpty(IntersectRects(r, rect))) return true;
    return false;
}

bool Region::operator==(const Region &other) const
{
    // Same pixels: each covers the other.
    Region a = *this;
    // Subtraction is needed in both directions, since an empty a only shows that this region lies
    // within other.
    a.Subtract(other);
    if (!a.Empty()) return false;
    Region b = other;
    b.Subtract(*this);
    return b.Empty();
}

} // namespace handset
