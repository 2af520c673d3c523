/*
 * Creates logical palettes behind GDI handles, selects them into DCs and reads their entries back.
 * CreatePalette copies the caller's entries into an immutable Palette, and SelectPalette puts that
 * object and its handle into the DC state. RealizePalette then only reports the size of what is
 * selected. Colours turns the entries into the table form that pixel code indexes.
 */
#include "palette.h"

#include <algorithm>

#include "device_context.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "stock_objects.h"

namespace handset::gdi {

// Builds a new table on each call. Entries past the 256th are left out, since an 8-bit pixel
// cannot address them, and peFlags is dropped.
ColourTable Palette::Colours() const
{
    ColourTable table;
    table.count = static_cast<int>(std::min<std::size_t>(entries.size(), 256));
    for (int i = 0; i < table.count; ++i) {
        const PALETTEENTRY &e = entries[static_cast<std::size_t>(i)];
        table.colours[static_cast<std::size_t>(i)] = MakeColour(e.peRed, e.peGreen, e.peBlue);
    }
    return table;
}

std::vector<PALETTEENTRY> DefaultPaletteEntries()
{
    static const BYTE rgb[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    std::vector<PALETTEENTRY> entries;
    // The fourth member, peFlags, is zero for all of them.
    for (const auto &c : rgb) entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    return entries;
}

} // namespace handset::gdi

using namespace handset::gdi;

// Version 0x300, 1 to 256 entries; the flags are kept but mean nothing here.
HPALETTE CreatePalette(const LOGPALETTE *palette)
{
    if (!palette) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (palette->palVersion != 0x300)
        HANDSET_UNSUPPORTED("CreatePalette", "version other than 0x300", ERROR_INVALID_PARAMETER, nullptr);
    // Checked before the entries are touched, because the copy below reads exactly palNumEntries
    // of them from the caller's memory.
    if (palette->palNumEntries == 0 || palette->palNumEntries > 256) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The palette owns its copy, so the caller may free or change the LOGPALETTE afterwards.
    std::vector<PALETTEENTRY> entries(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(AddObject(std::make_shared<Palette>(std::move(entries))));
}

// Any logical palette; the previous one is returned. forceBackground means nothing on a 16-bit screen.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL /*forceBackground*/)
{
    DcGuard context(dc);
    if (!context) return nullptr;
    // FindAs gives null for a null handle, an unknown one and an object of another kind, so all
    // three are refused and the selected palette stays.
    std::shared_ptr<Palette> object = FindAs<Palette>(palette);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ previous = context->state.paletteHandle;
    // Object and handle change together. The DC's share keeps the palette alive even if its handle
    // is deleted while selected.
    context->state.palette = std::move(object);
    context->state.paletteHandle = palette;
    return static_cast<HPALETTE>(previous);
}

// Nothing to map on a 16-bit screen: the selected palette's entry count.
UINT RealizePalette(HDC dc)
{
    DcGuard context(dc);
    // A bad DC gives GDI_ERROR, distinct from the 0 of a DC without a palette.
    if (!context) return GDI_ERROR;
    return context->state.palette ? static_cast<UINT>(context->state.palette->entries.size()) : 0;
}

// Existing entries only; NULL entries asks for the count.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries)
{
    std::shared_ptr<Palette> object = FindAs<Palette>(palette);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto size = static_cast<UINT>(object->entries.size());
    // Start and count are ignored when only the size is asked for.
    if (!entries) return size;
    // This test must precede the subtraction, which is unsigned and would wrap. With 20 entries,
    // start 16 and count 10, n is 4; start 20 gives 0.
    if (start >= size) return 0;
    UINT n = std::min(count, size - start);
    std::copy_n(object->entries.begin() + start, n, entries);
    return n;
}
