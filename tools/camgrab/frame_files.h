// Writing camera frames (the camera's byte order, V Y1 U Y0) to files.
#pragma once

#include <string>
#include <vector>

#include "handset/types.h"

namespace camgrab {

// PNG through libpng: full-range BT.601 to RGB, 8 bits a channel.
bool WritePng(const std::string &path, const BYTE *frame, DWORD width, DWORD height, std::string *error);
// Packed YUYV (Y0 U Y1 V), as ffmpeg -f rawvideo -pix_fmt yuyv422 reads it.
bool WriteYuyv(const std::string &path, const BYTE *frame, DWORD width, DWORD height, std::string *error);
// The bytes as the camera delivered them.
bool WriteRaw(const std::string &path, const BYTE *frame, DWORD width, DWORD height, std::string *error);

// One pixel row of RGB from a row of the frame.
void FrameRowToRgb(const BYTE *row, DWORD width, BYTE *rgb);

} // namespace camgrab
