// Logical palettes. On the 16-bit screen they only give 8-bit DIB_PAL_COLORS
// sections their colours when selected into the DC the section is drawn from.
#pragma once

#include <vector>

#include "gdi_object.h"
#include "handset/gdi.h"
#include "pixels.h"

namespace handset::gdi {

class Palette : public GdiObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Palette;
    explicit Palette(std::vector<PALETTEENTRY> entries) : GdiObject(kKind), entries(std::move(entries)) {}
    const std::vector<PALETTEENTRY> entries;

    ColourTable Colours() const;
};

// The twenty colours of the default palette.
std::vector<PALETTEENTRY> DefaultPaletteEntries();

} // namespace handset::gdi
