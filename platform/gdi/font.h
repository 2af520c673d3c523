// A font: the LOGFONTW it was made from and the strike that draws it.
#pragma once

#include <memory>

#include "font_engine.h"
#include "gdi_object.h"
#include "handset/gdi.h"

namespace handset::gdi {

class Font : public GdiObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Font;
    Font(const LOGFONTW &logFont, std::shared_ptr<Strike> strike)
        : GdiObject(kKind), logFont(logFont), strike(std::move(strike))
    {
    }
    const LOGFONTW logFont;
    const std::shared_ptr<Strike> strike;   // null when the font files are missing
};

// The system font's description: "System", 12-pixel characters, normal
// weight, monochrome.
LOGFONTW SystemLogFont();
// Builds the font for a description; null with last error on refusal.
std::shared_ptr<Font> MakeFont(const LOGFONTW &logFont, const char *call);

} // namespace handset::gdi
