// Solid pens and brushes, and their null forms.
#pragma once

#include "gdi_object.h"
#include "handset/types.h"

namespace handset::gdi {

class Brush : public GdiObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Brush;
    Brush(COLORREF colour, bool null) : GdiObject(kKind), colour(colour), null(null) {}
    const COLORREF colour;
    const bool null;
};

class Pen : public GdiObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Pen;
    Pen(COLORREF colour, bool null) : GdiObject(kKind), colour(colour), null(null) {}
    const COLORREF colour;
    const bool null;
};

// A brush handle as FillRect takes it: a brush, or a system colour index + 1.
// False when it is neither.
bool ResolveBrush(HBRUSH handle, COLORREF &colour, bool &null);

} // namespace handset::gdi
