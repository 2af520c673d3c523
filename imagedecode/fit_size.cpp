/*
 * Scales by the smaller of the two side ratios, so the side that limits the fit gets exactly the
 * target's size.
 */
#include "imagedecode/fit_size.h"

#include <algorithm>
#include <cstdint>

void FitSizeKeepAspect(int targetW, int targetH, int srcW, int srcH, CSize *out, BOOL enlarge)
{
    if (targetW <= 0 || targetH <= 0 || srcW <= 0 || srcH <= 0) {
        *out = CSize(0, 0);
        return;
    }
    const double rx = static_cast<double>(targetW) / srcW;
    const double ry = static_cast<double>(targetH) / srcH;
    if (rx >= 1 && ry >= 1 && !enlarge) {
        *out = CSize(srcW, srcH);
        return;
    }
    // The products in 64 bits: exact, where 32 bits would wrap for large sides.
    if (rx <= ry) {
        // The 0.5 goes onto the product, before the division: 300x200 into 100x100 gives 20000.5 /
        // 300 = 66.67, cut to 66.
        const double cy = (static_cast<double>(std::int64_t{targetW} * srcH) + 0.5) / srcW;
        *out = CSize(targetW, static_cast<LONG>(std::clamp<double>(cy, 1, targetH)));
    } else {
        const double cx = (static_cast<double>(std::int64_t{targetH} * srcW) + 0.5) / srcH;
        *out = CSize(static_cast<LONG>(std::clamp<double>(cx, 1, targetW)), targetH);
    }
}
