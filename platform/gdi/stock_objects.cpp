/*
 * Builds the shared GDI objects and the fixed system colours, and answers the public calls that
 * hand them out. Function-local statics make two tables at first use: Stock() for the brushes,
 * pens, font, palette and default bitmap, and Brushes() for one brush per system colour. Objects
 * get their handles through AddStock. GetStockObject, GetSysColor and GetSysColorBrush look
 * indexes up in these tables and report those they do not find as unsupported.
 */
#include "stock_objects.h"

#include <mutex>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/gdi.h"
#include "handset/kernel.h"

namespace handset::gdi {
namespace {

struct SystemColourEntry {
    int index;
    COLORREF colour;
};

// The one fixed system colour table (the README lists it).
constexpr SystemColourEntry kSystemColours[] = {
    {4, MakeColour(222, 222, 222)},    // COLOR_MENU
    {5, MakeColour(255, 255, 255)},    // COLOR_WINDOW
    {8, MakeColour(0, 0, 0)},          // COLOR_WINDOWTEXT
    {13, MakeColour(0, 51, 153)},      // COLOR_HIGHLIGHT
    {14, MakeColour(255, 255, 255)},   // COLOR_HIGHLIGHTTEXT
    {15, MakeColour(214, 211, 206)},   // COLOR_BTNFACE
    {17, MakeColour(128, 128, 128)},   // COLOR_GRAYTEXT
};
constexpr int kSystemColourCount = sizeof(kSystemColours) / sizeof(kSystemColours[0]);

// Lets a caller pass a colour index with or without SYS_COLOR_INDEX_FLAG; the table holds plain
// indexes.
int PlainIndex(int index) { return index & ~SYS_COLOR_INDEX_FLAG; }

// The mark comes before AddObject, so no handle to an unmarked stock object exists at any moment.
template <class T>
HGDIOBJ AddStock(const std::shared_ptr<T> &object)
{
    object->MarkStock();
    return AddObject(object);
}

struct SystemBrushes {
    HBRUSH handles[kSystemColourCount] = {};
};

const SystemBrushes &Brushes()
{
    // The language runs a static's initialiser once even if several threads arrive together. The
    // structure is allocated and never freed, so the handles stay readable during program exit.
    static const SystemBrushes &brushes = *new SystemBrushes([] {
        SystemBrushes b;
        for (int i = 0; i < kSystemColourCount; ++i) {
            // Position i here matches position i in kSystemColours; SystemColourBrush relies on
            // that to find the brush.
            b.handles[i] = static_cast<HBRUSH>(AddStock(std::make_shared<Brush>(kSystemColours[i].colour, false)));
        }
        return b;
    }());
    return brushes;
}

} // namespace

const StockObjects &Stock()
{
    // Never destroyed, like the handle table that holds them.
    static const StockObjects &stock = *new StockObjects([] {
        StockObjects s;
        // Returns the object as well as filing its handle, because a few are also kept as typed
        // pointers in StockObjects. For the others the returned pointer is simply dropped.
        auto brush = [&](int index, COLORREF colour, bool null) {
            auto object = std::make_shared<Brush>(colour, null);
            s.handles[index] = AddStock(object);
            return object;
        };
        auto pen = [&](int index, COLORREF colour, bool null) {
            auto object = std::make_shared<Pen>(colour, null);
            s.handles[index] = AddStock(object);
            return object;
        };
        s.whiteBrush = brush(WHITE_BRUSH, MakeColour(255, 255, 255), false);
        brush(LTGRAY_BRUSH, MakeColour(192, 192, 192), false);
        brush(GRAY_BRUSH, MakeColour(128, 128, 128), false);
        brush(DKGRAY_BRUSH, MakeColour(64, 64, 64), false);
        brush(BLACK_BRUSH, 0, false);
        brush(NULL_BRUSH, 0, true);
        pen(WHITE_PEN, MakeColour(255, 255, 255), false);
        s.blackPen = pen(BLACK_PEN, 0, false);
        pen(NULL_PEN, 0, true);

        s.defaultPalette = std::make_shared<Palette>(DefaultPaletteEntries());
        s.handles[DEFAULT_PALETTE] = AddStock(s.defaultPalette);

        LOGFONTW system = SystemLogFont();
        DWORD error = 0;
        // Missing font files leave a font that draws nothing and says why.
        std::shared_ptr<Strike> strike = FindStrike(FaceFamily::Sans, false, system.lfHeight, true, &error);
        if (!strike) handset::DebugLog("gdi: the system font's file cannot be read (error %u)", error);
        // The font is made even when strike is null, so SYSTEM_FONT has a handle either way.
        s.systemFont = std::make_shared<Font>(system, strike);
        s.handles[SYSTEM_FONT] = AddStock(s.systemFont);

        // This handle goes into its own field and not into handles, so GetStockObject does not
        // give it out.
        s.defaultBitmapObject = std::make_shared<Bitmap>();
        s.defaultBitmapObject->placeholder = true;
        s.defaultBitmapObject->Allocate(1, 1, 16, 4, true, PixelFormat::Rgb565);
        s.defaultBitmap = AddStock(s.defaultBitmapObject);
        return s;
    }());
    return stock;
}

// On false, colour is left as the caller set it.
bool SystemColour(int index, COLORREF &colour)
{
    int plain = PlainIndex(index);
    for (const SystemColourEntry &entry : kSystemColours) {
        if (entry.index == plain) {
            colour = entry.colour;
            return true;
        }
    }
    return false;
}

HBRUSH SystemColourBrush(int index)
{
    int plain = PlainIndex(index);
    for (int i = 0; i < kSystemColourCount; ++i) {
        if (kSystemColours[i].index == plain) return Brushes().handles[i];
    }
    return nullptr;
}

} // namespace handset::gdi

using namespace handset::gdi;

// The stock brushes, pens, SYSTEM_FONT and DEFAULT_PALETTE.
HGDIOBJ GetStockObject(int object)
{
    const StockObjects &stock = Stock();
    // The range check must come first, as 16 is the length of handles. A number inside the range
    // can still have no object: OEM_FIXED_FONT, 10, is not filled in and is reported as
    // unsupported.
    if (object < 0 || object >= 16 || !stock.handles[object])
        HANDSET_UNSUPPORTED("GetStockObject", "stock object", ERROR_INVALID_PARAMETER, nullptr);
    return stock.handles[object];
}

// The seven colours of the fixed table.
DWORD GetSysColor(int index)
{
    COLORREF colour = 0;
    // A result of 0 does not by itself mean failure, since COLOR_WINDOWTEXT is black and also 0.
    if (!SystemColour(index, colour)) HANDSET_UNSUPPORTED("GetSysColor", "colour index", ERROR_INVALID_PARAMETER, 0);
    return colour;
}

// The seven colours of the fixed table; the brushes belong to the system.
HBRUSH GetSysColorBrush(int index)
{
    HBRUSH brush = SystemColourBrush(index);
    if (!brush) HANDSET_UNSUPPORTED("GetSysColorBrush", "colour index", ERROR_INVALID_PARAMETER, nullptr);
    return brush;
}
