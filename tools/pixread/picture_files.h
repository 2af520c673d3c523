// Writing decoded pictures: PNG through libpng, binary PPM and PGM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixread_tool {

// Rows without padding; 1 channel (grey) or 3 (red, green, blue).
struct Raster {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;
};

// By the extension: .png (grey or RGB), .ppm (grey is widened), .pgm (a
// colour picture must be grey throughout), .pnm (PGM for grey, else PPM).
// FALSE with a reason on failure.
bool WritePicture(const std::string &path, const Raster &raster, std::string *error);
// Whether WritePicture knows the path's extension.
bool KnownExtension(const std::string &path);

} // namespace pixread_tool
