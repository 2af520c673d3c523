#include "platform/camera/camera_settings.h"

#if HANDSET_CAMERA_DEVICE_SETTINGS
#include "handset/device.h"
#endif

namespace handset::camera {

// Without the device area in the build the test hooks alone choose.
std::string CameraSetting(std::string_view name, std::string_view fallback)
{
#if HANDSET_CAMERA_DEVICE_SETTINGS
    return device::ReadSetting(name, fallback);
#else
    (void)name;
    return std::string(fallback);
#endif
}

} // namespace handset::camera
