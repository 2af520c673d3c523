// Screenshots: RGB565 pictures as 8-bit RGB PNG files, and reading them back.
#include <png.h>

#include <cstring>

#include "handset/test/gdi.h"
#include "pixels.h"

namespace handset::test {

namespace {
// The error pointer is optional: a caller that only wants the bool result may pass null.
void Fail(std::string *error, const std::string &why)
{
    if (error) *error = why;
}
} // namespace

bool SaveRgb565Png(const std::string &hostPath, const std::uint16_t *pixels, int width, int height, int stride,
                   std::string *error)
{
    // The stride counts bytes, not pixels, so a row of 100 pixels needs at least 200. Anything
    // beyond that is padding, which the copy below steps over.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 2) {
        Fail(error, "bad picture");
        return false;
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint16_t v;
            // Rows are addressed by byte because the stride need not be even; memcpy reads the
            // word wherever it falls, aligned or not.
            std::memcpy(&v, bytes + static_cast<std::size_t>(y) * stride + 2 * x, 2);
            COLORREF c = gdi::From565(v);
            std::uint8_t *out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            out[0] = static_cast<std::uint8_t>(gdi::RedOf(c));
            out[1] = static_cast<std::uint8_t>(gdi::GreenOf(c));
            out[2] = static_cast<std::uint8_t>(gdi::BlueOf(c));
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng's simplified API needs a zeroed structure with the version set before any call.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The row stride is width * 3 because the RGB buffer is packed without padding.
    if (!png_image_write_to_file(&image, hostPath.c_str(), 0, rgb.data(), width * 3, nullptr)) {
        Fail(error, std::string("cannot write ") + hostPath + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

bool LoadPngRgb(const std::string &hostPath, std::vector<std::uint8_t> &rgb, int &width, int &height,
                std::string *error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, hostPath.c_str())) {
        Fail(error, std::string("cannot read ") + hostPath + ": " + image.message);
        return false;
    }
    // The format must be set between the begin and finish calls: it selects the conversion to
    // 8-bit RGB, and PNG_IMAGE_SIZE computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    // With a null background libpng composites transparent pixels onto the buffer's contents, so
    // the zero fill puts them on black.
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        Fail(error, std::string("cannot decode ") + hostPath + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    // The size is stored only on success; after a failed decode rgb has already been replaced.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

} // namespace handset::test
