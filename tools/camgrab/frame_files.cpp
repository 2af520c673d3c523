/*
 * Writes camera frames to disk as PNG, as reordered YUYV or unchanged. A frame is packed with two
 * bytes per pixel, four bytes covering a pair that shares its U and V, so width must be even. Each
 * writer opens its file through OpenForWriting, puts out the pixels and ends in Finish, which
 * turns a failed write or close into the caller's message.
 */
#include "tools/camgrab/frame_files.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace camgrab {
namespace {

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForWriting(const std::string &path, std::string *error)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) *error = path + ": " + std::strerror(errno);
    return file;
}

// Without it the cast to a byte would wrap: 433 would become 177 instead of 255.
int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

bool Finish(File file, const std::string &path, std::string *error)
{
    // The error flag keeps any earlier failed fwrite, and fclose can fail while flushing the rest,
    // so both are tested. release keeps the deleter from closing the file a second time; when the
    // flag is already set, the deleter does the closing.
    if (std::ferror(file.get()) || std::fclose(file.release()) != 0) {
        *error = path + ": write failed";
        return false;
    }
    return true;
}

} // namespace

// Integer full-range BT.601, as the camera program converts its frames.
void FrameRowToRgb(const BYTE *row, DWORD width, BYTE *rgb)
{
    for (DWORD x = 0; x < width; x += 2, row += 4) {
        const int v = row[0], u = row[2];
        // Coefficients are scaled by 1000 with the 128 offset folded in: 1402 * 128 = 179456. U
        // and V of 128 therefore add nothing, and grey stays grey.
        const int red = (1402 * v - 179456) / 1000;
        const int green = (714 * v - 91392) / 1000 + (344 * u - 44032) / 1000;
        const int blue = (1772 * u - 226816) / 1000;
        for (int luma : {row[3], row[1]}) {  // Y0 is the left pixel
            *rgb++ = static_cast<BYTE>(Clamp(luma + red));
            *rgb++ = static_cast<BYTE>(Clamp(luma - green));
            *rgb++ = static_cast<BYTE>(Clamp(luma + blue));
        }
    }
}

bool WritePng(const std::string &path, const BYTE *frame, DWORD width, DWORD height, std::string *error)
{
    File file = OpenForWriting(path, error);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null whether the first or the second creation failed, so one test covers both.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "libpng: out of memory";
        return false;
    }
    // Built before setjmp, so a jump back does not skip its destructor.
    std::vector<BYTE> rgb(static_cast<size_t>(width) * 3);
    // Zero on the first pass; a libpng error in the calls below jumps back here with a nonzero
    // value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = path + ": libpng failed";
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (DWORD y = 0; y < height; ++y) {
        FrameRowToRgb(frame + static_cast<size_t>(y) * width * 2, width, rgb.data());
        png_write_row(png, rgb.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return Finish(std::move(file), path, error);
}

bool WriteYuyv(const std::string &path, const BYTE *frame, DWORD width, DWORD height, std::string *error)
{
    File file = OpenForWriting(path, error);
    if (!file) return false;
    std::vector<BYTE> row(static_cast<size_t>(width) * 2);
    for (DWORD y = 0; y < height; ++y) {
        const BYTE *in = frame + static_cast<size_t>(y) * width * 2;
        for (size_t i = 0; i < row.size(); i += 4) {  // one byte swap per pair
            // Reversing the four bytes turns V Y1 U Y0 into Y0 U Y1 V.
            row[i] = in[i + 3];
            row[i + 1] = in[i + 2];
            row[i + 2] = in[i + 1];
            row[i + 3] = in[i];
        }
        std::fwrite(row.data(), 1, row.size(), file.get());
    }
    return Finish(std::move(file), path, error);
}

bool WriteRaw(const std::string &path, const BYTE *frame, DWORD width, DWORD height, std::string *error)
{
    File file = OpenForWriting(path, error);
    if (!file) return false;
    std::fwrite(frame, 1, static_cast<size_t>(width) * height * 2, file.get());
    return Finish(std::move(file), path, error);
}

} // namespace camgrab
