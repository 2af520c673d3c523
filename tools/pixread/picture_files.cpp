/*
 * Writes a decoded picture in the format its file name asks for. WritePicture picks the writer by
 * the extension and converts between grey and colour where the format needs it; WritePnm and
 * WritePng then create the file and write the samples. Both close the file on every way out and
 * return false with a reason on failure. A failed write can leave an incomplete file behind.
 */
#include "tools/pixread/picture_files.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace pixread_tool {

namespace {

// Lower case and without the dot: "X.PNG" gives "png". A dot before the last slash belongs to a
// folder, so "a.b/pic" gives "".
std::string Extension(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// A colour raster counts as grey when red, green and blue are equal in every pixel; the first
// pixel that differs settles it.
bool IsGrey(const Raster &raster)
{
    if (raster.channels == 1)
        return true;
    for (size_t i = 0; i + 2 < raster.pixels.size(); i += 3)
        if (raster.pixels[i] != raster.pixels[i + 1] || raster.pixels[i] != raster.pixels[i + 2])
            return false;
    return true;
}

// Grey to colour repeats each sample three times, so 7 becomes 7 7 7. Colour to grey keeps the red
// sample, which loses nothing because WritePicture asks IsGrey before it narrows a picture.
Raster ToChannels(const Raster &raster, int channels)
{
    if (raster.channels == channels)
        return raster;
    Raster out{raster.width, raster.height, channels, {}};
    const size_t count = static_cast<size_t>(raster.width) * raster.height;
    for (size_t i = 0; i < count; ++i) {
        if (channels == 3)
            out.pixels.insert(out.pixels.end(), 3, raster.pixels[i]);
        else
            out.pixels.push_back(raster.pixels[3 * i]);
    }
    return out;
}

using File = std::unique_ptr<FILE, int (*)(FILE *)>;

bool WritePnm(const std::string &path, const Raster &raster, std::string *error)
{
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        *error = "cannot create " + path;
        return false;
    }
    // P5 announces grey bytes and P6 colour triples, with 255 as the highest sample. A colour
    // picture of 2 by 1 gets the header lines P6, 2 1 and 255, then 6 bytes.
    std::fprintf(file.get(), "P%c\n%d %d\n255\n", raster.channels == 1 ? '5' : '6', raster.width, raster.height);
    // The flush brings out errors still waiting in the buffer, such as a full disk; the close that
    // follows has its result ignored.
    if (std::fwrite(raster.pixels.data(), 1, raster.pixels.size(), file.get()) != raster.pixels.size() ||
        std::fflush(file.get()) != 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WritePng(const std::string &path, const Raster &raster, std::string *error)
{
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        *error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Reached with no png at all or with png but no info; libpng's destroy call copes with
        // either.
        png_destroy_write_struct(&png, nullptr);
        *error = "out of memory";
        return false;
    }
    // libpng reports its errors by a jump back here; nothing here needs a destructor run.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width), static_cast<png_uint_32>(raster.height), 8,
                 raster.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng needs this order: the header fields set, the info written, the rows from top to
    // bottom, then the end.
    png_write_info(png, info);
    // Raster rows have no padding, so row y begins at y * width * channels.
    const size_t rowBytes = static_cast<size_t>(raster.width) * raster.channels;
    for (int y = 0; y < raster.height; ++y)
        png_write_row(png, raster.pixels.data() + y * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // libpng wrote through stdio's buffer, so an error in the last bytes may first show here.
    if (std::fflush(file.get()) != 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

// Lets a caller refuse a file name before it decodes anything. The list has to match the branches
// of WritePicture.
bool KnownExtension(const std::string &path)
{
    const std::string extension = Extension(path);
    return extension == "png" || extension == "ppm" || extension == "pgm" || extension == "pnm";
}

bool WritePicture(const std::string &path, const Raster &raster, std::string *error)
{
    // Catches the empty Raster that RasterOf returns when there are no bits, before a file is
    // created for it.
    if (raster.width <= 0 || raster.height <= 0) {
        *error = "the picture is empty (nothing was decoded)";
        return false;
    }
    const std::string extension = Extension(path);
    if (extension == "png")
        return WritePng(path, raster, error);
    if (extension == "ppm")
        return WritePnm(path, ToChannels(raster, 3), error);
    if (extension == "pgm") {
        // Refused, since narrowing to one channel would drop the colours.
        if (!IsGrey(raster)) {
            *error = "a colour picture cannot be written as PGM: use .ppm, .pnm or .png";
            return false;
        }
        return WritePnm(path, ToChannels(raster, 1), error);
    }
    // Here the picture decides: grey throughout is written with one channel, anything else stays
    // in colour.
    if (extension == "pnm")
        return WritePnm(path, IsGrey(raster) ? ToChannels(raster, 1) : raster, error);
    *error = "OUTPUT must end in .png, .ppm, .pgm or .pnm";
    return false;
}

} // namespace pixread_tool
