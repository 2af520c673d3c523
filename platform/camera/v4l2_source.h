// A Video4Linux2 camera as the camera's view: YUYV frames, scaled to cover
// the sensor mode. Optional at run time; no test needs a device.
#pragma once

#include <memory>
#include <string>

#include "platform/camera/frame_source.h"

namespace handset::camera {

// node: "video0" or a path such as "/dev/video0". Null with a reason when the
// device cannot capture and stream YUYV.
std::unique_ptr<FrameSource> OpenV4l2Source(const std::string &node, std::string *reason);

} // namespace handset::camera
