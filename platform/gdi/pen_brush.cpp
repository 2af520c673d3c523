/*
 * Creates solid and null pens and brushes as handle-table objects, and turns a brush argument into
 * a plain colour and null flag. ResolveBrush tries the system colour encoding first and looks in
 * the handle table only when that fails.
 */
#include "pen_brush.h"

#include <memory>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/gdi.h"
#include "handset/kernel.h"
#include "stock_objects.h"

namespace handset::gdi {

bool ResolveBrush(HBRUSH handle, COLORREF &colour, bool &null)
{
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    // COLOR_x + 1 in place of a brush, with or without the index flag.
    std::uintptr_t index = (value & ~static_cast<std::uintptr_t>(SYS_COLOR_INDEX_FLAG)) - 1;
    // A value of 6 means colour index 5. Zero would wrap to a huge index, and values of 64 or more
    // after the subtraction go on to the handle look-up.
    if (value != 0 && index < 64 && SystemColour(static_cast<int>(index), colour)) {
        null = false;
        return true;
    }
    std::shared_ptr<Brush> brush = FindAs<Brush>(handle);
    if (!brush) return false;
    colour = brush->colour;
    null = brush->null;
    return true;
}

} // namespace handset::gdi

using namespace handset::gdi;

// Only the low 24 bits are kept: 0x01000005 is stored as 5.
HBRUSH CreateSolidBrush(COLORREF colour)
{
    return static_cast<HBRUSH>(AddObject(std::make_shared<Brush>(colour & 0xFFFFFF, false)));
}

// PS_SOLID of width 0 or 1 (one pixel), or PS_NULL.
HPEN CreatePen(int style, int width, COLORREF colour)
{
    if (style != PS_SOLID && style != PS_NULL)
        HANDSET_UNSUPPORTED("CreatePen", "style other than PS_SOLID and PS_NULL", ERROR_INVALID_PARAMETER, nullptr);
    // A null pen skips this test, so its width can be anything.
    if (style == PS_SOLID && (width < 0 || width > 1))
        HANDSET_UNSUPPORTED("CreatePen", "width above 1", ERROR_INVALID_PARAMETER, nullptr);
    return static_cast<HPEN>(AddObject(std::make_shared<Pen>(colour & 0xFFFFFF, style == PS_NULL)));
}
