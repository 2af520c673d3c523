/*
 * Hands name and fallback to device::ReadSetting and caches nothing between calls.
 */
#include "platform/camera/camera_settings.h"

#include "handset/device.h"

namespace handset::camera {

std::string CameraSetting(std::string_view name, std::string_view fallback)
{
    return device::ReadSetting(name, fallback);
}

} // namespace handset::camera
