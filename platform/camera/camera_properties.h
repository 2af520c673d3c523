// The camera's properties: which ids and values the driver accepts, their
// defaults, and the presets that CAMERA_PROP_SELECT2 loads.
#pragma once

#include "handset/types.h"

namespace handset::camera {

struct CameraProperties {
    DWORD flicker = 1;   // 1 automatic, 2 and 4 the two mains frequencies; only stored
    DWORD select2 = 1;   // preset of the four levels
    DWORD level5 = 10;   // brightness, 0..20
    DWORD level6 = 5;    // contrast, 0..9
    DWORD level7 = 5;    // saturation, 0..9
    DWORD level8 = 5;    // colour temperature, 0..10
    DWORD select10 = 1;  // 1 none, 2 greyscale, 4 sepia, 8 negative, 32 solarise

    // FALSE for an unknown id or a value outside its set; nothing changes then.
    bool Set(DWORD id, DWORD value);
    bool Get(DWORD id, DWORD *value) const;
    // The frames come from the source unchanged.
    bool PictureUnchanged() const;
};

bool IsAllowedPropertyValue(DWORD id, DWORD value);

} // namespace handset::camera
