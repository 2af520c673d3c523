/*
 * Checks, stores and returns the camera's property values, and tells whether they alter the
 * picture. Set lets nothing through that IsAllowedPropertyValue refuses, so the fields stay within
 * their sets as long as they are written through it. Choosing a preset overwrites the four levels,
 * so the order of Set calls matters.
 */
#include "platform/camera/camera_properties.h"

#include "platform/camera/camera_protocol.h"

namespace handset::camera {
namespace {

const CameraProperties kDefaults{};

// Each SELECT2 value that IsAllowedPropertyValue accepts needs a row here; without one, Set would
// store the value and leave the levels as they were.
struct LevelPreset {
    DWORD select2;
    DWORD level5, level6, level7, level8;
};

// 1 is the reset; the others are looks of our own within the ranges.
constexpr LevelPreset kPresets[] = {
    {1, 10, 5, 5, 5},  // defaults
    {2, 12, 6, 8, 5},  // vivid
    {4, 9, 3, 3, 6},   // soft
    {8, 16, 7, 2, 4},  // night
};

} // namespace

bool IsAllowedPropertyValue(DWORD id, DWORD value)
{
    switch (id) {
    case CAMERA_PROP_FLICKER: return value == 1 || value == 2 || value == 4;
    case CAMERA_PROP_SELECT2: return value == 1 || value == 2 || value == 4 || value == 8;
    // Values are unsigned, so a negative number cast to DWORD becomes huge and fails the upper
    // bound.
    case CAMERA_PROP_LEVEL5: return value <= 20;
    case CAMERA_PROP_LEVEL6:
    case CAMERA_PROP_LEVEL7: return value <= 9;
    case CAMERA_PROP_LEVEL8: return value <= 10;
    case CAMERA_PROP_SELECT10: return value == 1 || value == 2 || value == 4 || value == 8 || value == 32;
    default: return false;
    }
}

bool CameraProperties::Set(DWORD id, DWORD value)
{
    if (!IsAllowedPropertyValue(id, value)) return false;
    switch (id) {
    case CAMERA_PROP_FLICKER: flicker = value; break;
    case CAMERA_PROP_SELECT2:
        // This records the last preset loaded, not the present levels. Setting 4 gives levels 9,
        // 3, 3, 6; setting LEVEL5 to 12 afterwards leaves 4 here.
        select2 = value;
        for (const LevelPreset &preset : kPresets) {
            if (preset.select2 == value) {
                level5 = preset.level5;
                level6 = preset.level6;
                level7 = preset.level7;
                level8 = preset.level8;
            }
        }
        break;
    case CAMERA_PROP_LEVEL5: level5 = value; break;
    case CAMERA_PROP_LEVEL6: level6 = value; break;
    case CAMERA_PROP_LEVEL7: level7 = value; break;
    case CAMERA_PROP_LEVEL8: level8 = value; break;
    case CAMERA_PROP_SELECT10: select10 = value; break;
    }
    return true;
}

// An unknown id leaves *value untouched, so callers must look at the result first.
bool CameraProperties::Get(DWORD id, DWORD *value) const
{
    switch (id) {
    case CAMERA_PROP_FLICKER: *value = flicker; return true;
    case CAMERA_PROP_SELECT2: *value = select2; return true;
    case CAMERA_PROP_LEVEL5: *value = level5; return true;
    case CAMERA_PROP_LEVEL6: *value = level6; return true;
    case CAMERA_PROP_LEVEL7: *value = level7; return true;
    case CAMERA_PROP_LEVEL8: *value = level8; return true;
    case CAMERA_PROP_SELECT10: *value = select10; return true;
    default: return false;
    }
}

bool CameraProperties::PictureUnchanged() const
{
    // The preset number is left out because its effect lies wholly in the levels: with preset 2
    // loaded and the levels set back to 10, 5, 5, 5, the picture counts as unchanged.
    return level5 == kDefaults.level5 && level6 == kDefaults.level6 && level7 == kDefaults.level7 &&
           level8 == kDefaults.level8 && select10 == kDefaults.select10;
}

} // namespace handset::camera
