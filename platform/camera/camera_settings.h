// The camera's device settings: camera.source, camera.v4l2, camera.file and
// camera.rate, read at each use so a change applies at the next open.
#pragma once

#include <string>
#include <string_view>

namespace handset::camera {

std::string CameraSetting(std::string_view name, std::string_view fallback = {});

} // namespace handset::camera
