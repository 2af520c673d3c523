// A set of pixels as non-overlapping rectangles (right and bottom
// exclusive): update regions, visible regions, the desktop's uncovered parts
// and the clip regions of DCs. Small sets only (a handful of windows), so
// plain lists beat banded structures here.
#pragma once

#include <vector>

#include "handset/types.h"

namespace handset {

class Region {
public:
    Region() = default;
    explicit Region(const RECT &rect) { Add(rect); }
    // Rectangles the caller knows to be disjoint; empty ones are dropped.
    static Region FromDisjoint(std::vector<RECT> rects);
    // Everything a surface can hold, with room for any origin.
    static Region Everything();

    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT> &Rects() const { return rects_; }
    void Clear() { rects_.clear(); }

    // Smallest rectangle holding the region; (0,0,0,0) when empty.
    RECT Bounds() const;

    void Add(const RECT &rect);          // union
    void Add(const Region &other);
    void Subtract(const RECT &rect);
    void Subtract(const Region &other);
    void Intersect(const RECT &rect);
    void Intersect(const Region &other);
    void Offset(LONG dx, LONG dy);

    bool Contains(LONG x, LONG y) const;
    bool Intersects(const RECT &rect) const;
    bool operator==(const Region &other) const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;

private:
    std::vector<RECT> rects_;
};

// Rectangle helpers shared by the window code (right and bottom exclusive).
inline bool RectEmpty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }
RECT IntersectRects(const RECT &a, const RECT &b);  // (0,0,0,0) when they do not overlap
inline RECT MakeRect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }
inline RECT OffsetRectBy(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

} // namespace handset
