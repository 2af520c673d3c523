// Image lists inside the layer: the tree view holds the one set on it and
// draws its pictures.
#pragma once

#include "handset/handset.h"

namespace handset::ui {

// A control takes the list: the first control adopts the caller's reference
// (so a list nobody destroys goes with the control), any further one adds its
// own. False for a list that is gone.
bool HoldImageList(HIMAGELIST list);
// A control lets go of its reference; the list goes with the last one.
void ReleaseImageList(HIMAGELIST list);
// Draws picture index at (x, y), the mask colour left transparent. False when
// the list or the picture is missing.
bool DrawImage(HIMAGELIST list, int index, HDC dc, int x, int y);
// The pictures' size (0, 0 for a list that is gone).
SIZE ImageSize(HIMAGELIST list);
// Image lists alive in this program (for tests of leaks).
int LiveImageLists();

} // namespace handset::ui
