// A region as a list of disjoint rectangles (right and bottom exclusive):
// enough for clip regions built by intersecting and excluding rectangles.
#pragma once

#include <vector>

#include "handset/types.h"

namespace handset::gdi {

class ClipRegion {
public:
    // Everything a surface can hold, with room for any origin.
    static ClipRegion Everything();
    static ClipRegion Of(const RECT &rect);
    static ClipRegion Of(std::vector<RECT> rects);

    void Intersect(const RECT &rect);
    void Intersect(const ClipRegion &other);
    void Subtract(const RECT &rect);
    void Offset(int dx, int dy);

    bool Empty() const { return rects_.empty(); }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    const std::vector<RECT> &Rects() const { return rects_; }

private:
    std::vector<RECT> rects_;
};

bool RectEmpty(const RECT &r);
RECT RectIntersection(const RECT &a, const RECT &b);

} // namespace handset::gdi
