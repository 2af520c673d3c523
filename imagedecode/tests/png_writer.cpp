/*
 * Builds PNG files in memory along two paths. WritePng drives libpng, whose output callback
 * appends to the Bytes being returned, so no file is touched. PngOfChunks frames chunk data by
 * hand and checks none of it, which lets a case give odd values or an odd order; Ihdr and Deflate
 * make data to pass to it. A failure in libpng or zlib is reported to GoogleTest.
 */
#include "imagedecode/tests/png_writer.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace pixread_test {

namespace {

// libpng hands over its output in pieces; the io pointer is the Bytes that WritePng registered
// with png_set_write_fn.
void Append(png_structp png, png_bytep data, std::size_t length)
{
    auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Append has already stored the bytes, so nothing waits to be flushed.
void Flush(png_structp) {}

void Put32(Bytes &out, png_uint_32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<BYTE>(value >> shift));
}

} // namespace

Bytes WritePng(const PngRecipe &recipe)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        ADD_FAILURE() << "libpng's writer cannot be made";
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    // libpng reports its errors by a jump back here; nothing here needs a destructor run.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng's writer failed";
        return {};
    }
    png_set_write_fn(png, &out, &Append, &Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width), static_cast<png_uint_32>(recipe.height), recipe.depth,
                 recipe.type, recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty())
        png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
    if (!recipe.paletteAlpha.empty())
        png_set_tRNS(png, info, recipe.paletteAlpha.data(), static_cast<int>(recipe.paletteAlpha.size()), nullptr);
    if (recipe.key) {
        png_color_16 key = *recipe.key;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (recipe.background) {
        png_color_16 background = *recipe.background;
        png_set_bKGD(png, info, &background);
    }
    if (recipe.perUnit)
        png_set_pHYs(png, info, recipe.perUnit->first, recipe.perUnit->second, recipe.unit);
    // Writes the chunks that come before the pixels, so palette, key, background and resolution
    // have to be set by now.
    png_write_info(png, info);
    // Adam7 takes 7 passes; each is given every full row again, and libpng picks out the pixels
    // that belong to it.
    const int passes = recipe.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (const Bytes &row : recipe.rows)
            png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes PngOfChunks(const std::vector<std::pair<std::string, Bytes>> &chunks)
{
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const auto &[type, data] : chunks) {
        // The length counts the data alone, while the CRC covers type and data: 10 bytes of data
        // make a chunk of 4 + 4 + 10 + 4 = 22.
        Put32(out, static_cast<png_uint_32>(data.size()));
        Bytes body(type.begin(), type.end());
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        Put32(out, static_cast<png_uint_32>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    }
    return out;
}

Bytes Ihdr(png_uint_32 width, png_uint_32 height, int depth, int type, bool interlaced)
{
    Bytes data;
    Put32(data, width);
    Put32(data, height);
    data.push_back(static_cast<BYTE>(depth));
    data.push_back(static_cast<BYTE>(type));
    data.push_back(0);
    data.push_back(0);
    data.push_back(interlaced ? 1 : 0);
    return data;
}

Bytes Deflate(const Bytes &bytes)
{
    // compressBound gives the worst case; compress then sets size to the bytes really written, and
    // the resize drops the rest.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    Bytes out(size);
    if (compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK)
        ADD_FAILURE() << "zlib cannot compress";
    out.resize(size);
    return out;
}

} // namespace pixread_test
