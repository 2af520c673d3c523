/*
 * Turns the camera's property levels into three 256-entry tables once, in the constructor, so that
 * Apply needs only a lookup for each byte. The tables are fixed from then on: changed properties
 * need a new object.
 */
#include "platform/camera/property_pass.h"

#include <algorithm>

namespace handset::camera {
namespace {

BYTE Clamp(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

} // namespace

// Integer arithmetic only, so every machine makes the same bytes.
PropertyPass::PropertyPass(const CameraProperties &p)
{
    // Levels 10, 5, 5 and 5 with no effect selected give tables that change nothing.
    const int brightness = (static_cast<int>(p.level5) - 10) * 8;        // -80..+80
    const int contrast = 20 + (static_cast<int>(p.level6) - 5) * 4;      // 4..36, in twentieths
    const int saturation = static_cast<int>(p.level7) * 4;               // 0..36, in twentieths
    const int warmth = (static_cast<int>(p.level8) - 5) * 5;             // -25..+25
    for (int i = 0; i < 256; ++i) {
        // Clamped before the effect is applied, so the effects work on 0 to 255. At contrast 36,
        // luma 200 comes to 257 and is held at 255.
        int y = Clamp(128 + (i - 128) * contrast / 20 + brightness);
        int u = Clamp(128 + (i - 128) * saturation / 20 - warmth);
        int v = Clamp(128 + (i - 128) * saturation / 20 + warmth);
        switch (p.select10) {
        case 2:  // greyscale
            u = v = 128;
            break;
        case 4:  // sepia
            u = 108;
            v = 148;
            break;
        case 8:  // negative
            y = 255 - y;
            u = 255 - u;
            v = 255 - v;
            break;
        case 32:  // solarise
            // Folds the bright half back: 200 becomes 55.
            if (y > 127) y = 255 - y;
            break;
        default: break;
        }
        luma_[i] = static_cast<BYTE>(y);
        blue_[i] = static_cast<BYTE>(u);
        red_[i] = static_cast<BYTE>(v);
    }
}

void PropertyPass::Apply(BYTE *frame, size_t bytes) const
{
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        frame[i] = red_[frame[i]];
        frame[i + 1] = luma_[frame[i + 1]];
        frame[i + 2] = blue_[frame[i + 2]];
        frame[i + 3] = luma_[frame[i + 3]];
    }
}

} // namespace handset::camera
