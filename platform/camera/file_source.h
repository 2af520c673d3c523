// A video or picture file as the camera's view, decoded with FFmpeg's
// libraries: frame k shows the file frame current k periods after BEGIN,
// looping at the end; a picture repeats.
#pragma once

#include <memory>
#include <string>

#include "platform/camera/frame_source.h"

namespace handset::camera {

// Opens the file's best video stream; null with a reason when it cannot.
std::unique_ptr<FrameSource> OpenFileSource(const std::string &hostPath, std::string *reason);

} // namespace handset::camera
