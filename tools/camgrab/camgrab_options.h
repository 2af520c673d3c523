// camgrab's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "handset/types.h"

namespace camgrab {

struct Options {
    std::string source;  // synthetic, v4l2[:NODE], file:PATH; empty: the device's camera.source
    DWORD modeWidth = 320, modeHeight = 240;
    bool haveCrop = false;
    LONG crop[4] = {0, 0, 0, 0};       // left, top, right, bottom, inclusive
    BYTE kind = 2;
    std::vector<std::pair<DWORD, DWORD>> properties;
    DWORD count = 1;
    DWORD skip = 0;
    std::string format = "png";        // png, yuyv, raw
    std::string out;                   // pattern with one %d (or %0Nd)
};

// False with a message for the user on a bad command line.
bool ParseOptions(int argc, char **argv, Options *options, std::string *error);
// The file name of frame number n: the pattern's %d (or %0Nd) replaced.
std::string FrameFileName(const std::string &pattern, DWORD n);
const char *Usage();

} // namespace camgrab
