/*
 * Makes JPEG, GIF and PNG files in memory as input for picture-reading benchmarks. Photo computes
 * an RGB picture from waves, tiles and seeded noise, and each public Make function passes such
 * pictures through libjpeg, giflib or libpng and returns the encoded bytes. GIF frames and palette
 * PNGs share one reduction to 256 colours, whose index and palette formulas must stay in step.
 * Seeds are constants or frame numbers, so repeated runs encode the same pictures.
 */
#include "bench/pixread/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace pixread_bench {

namespace {

// Red, green, blue of a picture that is neither flat nor noise.
std::vector<std::uint8_t> Photo(int width, int height, unsigned seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same noise on each run.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            const double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
            // One value from 0 to 23 per pixel, added to the channels alike.
            const int noise = static_cast<int>(random() % 24);
            // Tiles of 37 x 29 pixels; those whose column and row numbers add up to a multiple of
            // 5 get a strong blue, which puts hard edges into the picture.
            const bool block = ((x / 37) + (y / 29)) % 5 == 0;
            // The wave spans 7 to 247 and noise can lift it to 270, so only the upper end needs a
            // limit.
            p[0] = static_cast<std::uint8_t>(std::min(255.0, 127 + 120 * std::sin(fx * 9 + seed) + noise));
            p[1] = static_cast<std::uint8_t>(std::min(255.0, 127 + 120 * std::cos(fy * 7 + fx * 3) + noise));
            p[2] = static_cast<std::uint8_t>(block ? 250 : std::min(255.0, 60 + 150 * fx * fy + noise));
        }
    return rgb;
}

// The write callback for giflib: UserData is the Bytes pointer given to EGifOpen, and returning
// the full length reports success.
int WriteToBytes(GifFileType *gif, const GifByteType *data, int length)
{
    auto *out = static_cast<Bytes *>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// The picture's colours reduced to 256 (3-3-2 bits), and that palette.
void Indexed(const std::vector<std::uint8_t> &rgb, std::vector<GifPixelType> *indices, ColorMapObject **map)
{
    *map = GifMakeMapObject(256, nullptr);
    // The index holds red in its top three bits, green in the next three and blue in the last two,
    // each spread over 0 to 255.
    for (int i = 0; i < 256; ++i)
        (*map)->Colors[i] = GifColorType{static_cast<GifByteType>((i >> 5) * 255 / 7),
                                         static_cast<GifByteType>(((i >> 2) & 7) * 255 / 7),
                                         static_cast<GifByteType>((i & 3) * 255 / 3)};
    indices->resize(rgb.size() / 3);
    // Red 200, green 100, blue 50 give 192 | 12 | 0 = 204, and palette entry 204 is 218, 109, 0.
    for (size_t i = 0; i < indices->size(); ++i)
        (*indices)[i] = static_cast<GifPixelType>((rgb[3 * i] & 0xE0) | ((rgb[3 * i + 1] >> 3) & 0x1C) | (rgb[3 * i + 2] >> 6));
}

Bytes EncodeGif(int screenWidth, int screenHeight, int width, int height, int frames)
{
    Bytes out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, &WriteToBytes, &error);
    // Graphics control extensions belong to GIF89a, so that version is requested before the header
    // is written.
    EGifSetGifVersion(gif, true);
    // No global palette is written; each frame brings its own through its image descriptor.
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, nullptr);
    for (int f = 0; f < frames; ++f) {
        std::vector<GifPixelType> indices;
        ColorMapObject *map = nullptr;
        Indexed(Photo(width, height, static_cast<unsigned>(f + 1)), &indices, &map);
        // Disposal 2 restores the background after the frame, and the delay of 10 is in hundredths
        // of a second.
        GraphicsControlBlock control{2, false, 10, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // The extension applies to the image that follows, so it has to precede the descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        // The remainder keeps the frame on the screen: with width 100 on a screen of 200, left
        // stays within 0 to 100, and frame 15 lands at 105 % 101 = 4.
        const int left = frames > 1 ? (f * 7) % (screenWidth - width + 1) : 0;
        const int top = frames > 1 ? (f * 5) % (screenHeight - height + 1) : 0;
        EGifPutImageDesc(gif, left, top, width, height, false, map);
        for (int y = 0; y < height; ++y)
            EGifPutLine(gif, &indices[static_cast<size_t>(y) * width], width);
        // Indexed allocates a new map for each frame, so it is freed here, inside the loop.
        GifFreeMapObject(map);
    }
    EGifCloseFile(gif, &error);
    return out;
}

void WritePngBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but with a null pointer here libpng would fall back to its stdio
// flush.
void FlushPngBytes(png_structp) {}

// libpng jumps back here on failure: nothing in this frame has a destructor.
bool EncodePng(png_bytepp rows, int width, int height, PngColour colour, bool interlaced, Bytes *out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns 0 on the direct call. After a libpng error it returns again with another
    // value, and the same branch that handles failed creation frees both structures.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, &WritePngBytes, &FlushPngBytes);
    const int type = colour == PngColour::kRgb    ? PNG_COLOR_TYPE_RGB
                     : colour == PngColour::kRgba ? PNG_COLOR_TYPE_RGB_ALPHA
                                                  : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (colour == PngColour::kPalette) {
        // Must match the index formula in MakePng, which is the one Indexed uses.
        for (int i = 0; i < 256; ++i)
            palette[i] = png_color{static_cast<png_byte>((i >> 5) * 255 / 7), static_cast<png_byte>(((i >> 2) & 7) * 255 / 7),
                                   static_cast<png_byte>((i & 3) * 255 / 3)};
        png_set_PLTE(png, info, palette, 256);
    }
    png_write_info(png, info);
    // Writes the whole image, including the seven passes when the picture is interlaced.
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

Bytes MakeJpeg(int width, int height)
{
    const std::vector<std::uint8_t> rgb = Photo(width, height, 7);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    // The standard handler prints a message and exits the process on a fatal error, so no call
    // below is checked.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    // Starting from null makes jpeg_mem_dest allocate the buffer itself and enlarge it as needed;
    // this function then has to free it.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Defaults depend on in_color_space, so that is set before, and they include a quality, so 85
    // is set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which therefore serves as the loop counter.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing writes out the last bytes and stores the final buffer and size, so the copy must
    // come after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

Bytes MakeGifFrame(int width, int height) { return EncodeGif(width, height, width, height, 1); }

// The screen is twice as wide and high as a frame, which leaves room for the shifting positions.
Bytes MakeGifAnimation(int width, int height, int frames) { return EncodeGif(width * 2, height * 2, width, height, frames); }

Bytes MakePng(int width, int height, PngColour colour, bool interlaced)
{
    const std::vector<std::uint8_t> rgb = Photo(width, height, 11);
    const int channels = colour == PngColour::kRgb ? 3 : colour == PngColour::kRgba ? 4 : 1;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint8_t> pixels(count * channels);
    std::mt19937 random(5);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *in = &rgb[3 * i];
        std::uint8_t *out = &pixels[channels * i];
        if (colour == PngColour::kPalette) {
            out[0] = static_cast<std::uint8_t>((in[0] & 0xE0) | ((in[1] >> 3) & 0x1C) | (in[2] >> 6));
            continue;
        }
        std::copy(in, in + 3, out);
        if (colour == PngColour::kRgba) {
            const double fx = static_cast<double>(i % width) / width, fy = static_cast<double>(i / width) / height;
            // The result lies between 18 and 253, so the picture has varying partial transparency
            // and the clamp does not change it.
            const double shade = 128 + 110 * std::sin(fx * 6) * std::cos(fy * 5) + static_cast<int>(random() % 16);
            out[3] = static_cast<std::uint8_t>(std::clamp(shade, 0.0, 255.0));
        }
    }
    // The row pointers refer into pixels, which must not be resized before EncodePng returns. Both
    // vectors live here because a libpng error jumps out of the encoder without running
    // destructors.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = &pixels[static_cast<std::size_t>(y) * width * channels];
    Bytes png;
    if (!EncodePng(rows.data(), width, height, colour, interlaced, &png)) {
        std::fprintf(stderr, "libpng could not write a %dx%d picture\n", width, height);
        std::abort();
    }
    return png;
}

} // namespace pixread_bench
