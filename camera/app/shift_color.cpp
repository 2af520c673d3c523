/*
 * Shifts red, green and blue separately in int, so 250 plus 24 gives 255 instead of wrapping to
 * 18.
 */
#include "camera/app/shift_color.h"

namespace {

BYTE Shift(BYTE channel, int delta)
{
    int value = static_cast<int>(channel) + delta;
    return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

COLORREF ShiftColor(COLORREF colour, int delta)
{
    return RGB(Shift(GetRValue(colour), delta), Shift(GetGValue(colour), delta), Shift(GetBValue(colour), delta));
}
