/*
 * Keeps a drawing area as a list of non-empty rectangles that don't overlap, and cuts that list
 * down. The factories drop empty input, and Intersect and Subtract build a new list that replaces
 * the old one, leaving out empty results. An empty list therefore means that nothing is left,
 * which Kind reports as NULLREGION.
 */
#include "clip_region.h"

#include <algorithm>

#include "handset/gdi.h"

namespace handset::gdi {
namespace {
// Far beyond any surface, and far from overflowing when offset.
constexpr LONG kFar = 1 << 28;
} // namespace

bool RectEmpty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

RECT RectIntersection(const RECT &a, const RECT &b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that miss each other give crossed edges: 0 to 10 against 20 to 30 yields left 20
    // and right 10. Zeroing them gives callers a single form of empty.
    if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
    return r;
}

ClipRegion ClipRegion::Everything() { return Of(RECT{-kFar, -kFar, kFar, kFar}); }

ClipRegion ClipRegion::Of(const RECT &rect)
{
    ClipRegion region;
    if (!RectEmpty(rect)) region.rects_.push_back(rect);
    return region;
}

ClipRegion ClipRegion::Of(std::vector<RECT> rects)
{
    // Callers give disjoint rectangles; empty ones are dropped.
    ClipRegion region;
    for (const RECT &r : rects) {
        if (!RectEmpty(r)) region.rects_.push_back(r);
    }
    return region;
}

void ClipRegion::Intersect(const RECT &rect)
{
    std::vector<RECT> out;
    out.reserve(rects_.size());
    for (const RECT &r : rects_) {
        RECT i = RectIntersection(r, rect);
        if (!RectEmpty(i)) out.push_back(i);
    }
    rects_ = std::move(out);
}

void ClipRegion::Intersect(const ClipRegion &other)
{
    std::vector<RECT> out;
    for (const RECT &a : rects_) {
        // Pieces within one list don't overlap, so the overlaps of the pairs don't either, and the
        // result needs no merging.
        for (const RECT &b : other.rects_) {
            RECT i = RectIntersection(a, b);
            if (!RectEmpty(i)) out.push_back(i);
        }
    }
    rects_ = std::move(out);
}

void ClipRegion::Subtract(const RECT &cut)
{
    if (RectEmpty(cut)) return;
    std::vector<RECT> out;
    for (const RECT &r : rects_) {
        RECT i = RectIntersection(r, cut);
        if (RectEmpty(i)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: the bands above and below, and the two sides.
        if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        // The sides span the rows of the overlap alone, so they don't run into the bands. Cutting
        // 3,3,6,6 from 0,0,10,10 leaves 0,0,10,3 and 0,6,10,10, then 0,3,3,6 and 6,3,10,6.
        if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    rects_ = std::move(out);
}

void ClipRegion::Offset(int dx, int dy)
{
    for (RECT &r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

int ClipRegion::Kind() const
{
    if (rects_.empty()) return NULLREGION;
    return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace handset::gdi
