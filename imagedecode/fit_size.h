// The aspect-preserving fit of previews.
#pragma once

#include "handset/types.h"
#include "platform/classlib/size_rect.h"

// Fits srcW x srcH into targetW x targetH keeping its proportions: a source
// that fits stays as it is unless enlarge is set; otherwise the limiting
// side takes the target's and the other (x + 0.5) truncated, at least 1 and
// at most the target's. A side of 0 or less, in the source or the target,
// gives 0x0: there is nothing to fit.
void FitSizeKeepAspect(int targetW, int targetH, int srcW, int srcH, CSize *out, BOOL enlarge);
