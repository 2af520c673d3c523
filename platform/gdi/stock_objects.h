// The stock objects every DC starts with, and the system colours' brushes.
#pragma once

#include <memory>

#include "bitmap.h"
#include "font.h"
#include "palette.h"
#include "pen_brush.h"

namespace handset::gdi {

struct StockObjects {
    HGDIOBJ handles[16] = {};   // by GetStockObject index; NULL where none
    HGDIOBJ defaultBitmap = nullptr;
    std::shared_ptr<Bitmap> defaultBitmapObject;
    std::shared_ptr<Pen> blackPen;
    std::shared_ptr<Brush> whiteBrush;
    std::shared_ptr<Font> systemFont;
    std::shared_ptr<Palette> defaultPalette;
};

// Made at first use.
const StockObjects &Stock();

// The system colour table: false for indexes it does not hold. The index may
// carry SYS_COLOR_INDEX_FLAG.
bool SystemColour(int index, COLORREF &colour);
// The brush of a system colour (stock), or NULL.
HBRUSH SystemColourBrush(int index);

} // namespace handset::gdi
