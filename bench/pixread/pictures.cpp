#include "bench/pixread/pictures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include <gif_lib.h>
#include <jpeglib.h>

namespace pixread_bench {

namespace {

// Red, green, blue of a picture that is neither flat nor noise.
std::vector<std::uint8_t> Photo(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            const double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
            const int noise = static_cast<int>(random() % 24);
            const bool block = ((x / 37) + (y / 29)) % 5 == 0;
            p[0] = static_cast<std::uint8_t>(std::min(255.0, 127 + 120 * std::sin(fx * 9 + seed) + noise));
            p[1] = static_cast<std::uint8_t>(std::min(255.0, 127 + 120 * std::cos(fy * 7 + fx * 3) + noise));
            p[2] = static_cast<std::uint8_t>(block ? 250 : std::min(255.0, 60 + 150 * fx * fy + noise));
        }
    return rgb;
}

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
    for (int i = 0; i < 256; ++i)
        (*map)->Colors[i] = GifColorType{static_cast<GifByteType>((i >> 5) * 255 / 7),
                                         static_cast<GifByteType>(((i >> 2) & 7) * 255 / 7),
                                         static_cast<GifByteType>((i & 3) * 255 / 3)};
    indices->resize(rgb.size() / 3);
    for (size_t i = 0; i < indices->size(); ++i)
        (*indices)[i] = static_cast<GifPixelType>((rgb[3 * i] & 0xE0) | ((rgb[3 * i + 1] >> 3) & 0x1C) | (rgb[3 * i + 2] >> 6));
}

Bytes EncodeGif(int screenWidth, int screenHeight, int width, int height, int frames)
{
    Bytes out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, &WriteToBytes, &error);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, nullptr);
    for (int f = 0; f < frames; ++f) {
        std::vector<GifPixelType> indices;
        ColorMapObject *map = nullptr;
        Indexed(Photo(width, height, static_cast<unsigned>(f + 1)), &indices, &map);
        GraphicsControlBlock control{2, false, 10, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        const int left = frames > 1 ? (f * 7) % (screenWidth - width + 1) : 0;
        const int top = frames > 1 ? (f * 5) % (screenHeight - height + 1) : 0;
        EGifPutImageDesc(gif, left, top, width, height, false, map);
        for (int y = 0; y < height; ++y)
            EGifPutLine(gif, &indices[static_cast<size_t>(y) * width], width);
        GifFreeMapObject(map);
    }
    EGifCloseFile(gif, &error);
    return out;
}

} // namespace

Bytes MakeJpeg(int width, int height)
{
    const std::vector<std::uint8_t> rgb = Photo(width, height, 7);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

Bytes MakeGifFrame(int width, int height) { return EncodeGif(width, height, width, height, 1); }

Bytes MakeGifAnimation(int width, int height, int frames) { return EncodeGif(width * 2, height * 2, width, height, frames); }

} // namespace pixread_bench
