// Pixread's decodes from memory against the outside libraries called
// directly with the same settings: JPEG (whole and DCT-scaled by 1/2, 1/4,
// 1/8) against libjpeg-turbo reading one scan line per call, GIF against
// giflib, PNG (true colour, with alpha, palette; interlaced or not) against
// libpng reading one row per call. The pictures are made in memory at
// start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <csetjmp>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "bench/pixread/pictures.h"
#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "handset/module.h"
#include "imagedecode/pixread.h"
#include "imagedecode/tests/bytes_source.h"

namespace {

using pixread_bench::Bytes;
using pixread_bench::PngColour;

// Pixread reads the picture where it lies, as libpng and giflib do here.
struct MemorySource : pixread_test::BytesSource {
    // A fresh source is made for each decode, so that reading starts at the first byte again.
    explicit MemorySource(const Bytes &bytes) : BytesSource(bytes.data(), bytes.size()) {}
};

// Gives the encoded picture for a kind and size, made on the first request and kept for the rest
// of the run. The callers ask for it before their timed loop, so encoding is not part of the
// measurement. The reference stays valid while later pictures are added, because inserting into a
// std::map does not move its elements.
const Bytes &Picture(const char *kind, int width, int height)
{
    static std::map<std::tuple<std::string, int, int>, Bytes> pictures;
    // The initialiser of a function-local static runs once. Each benchmark gets its picture here
    // before it decodes, so ModuleInit has run before the first use of Pixread.
    static const bool started = [] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ModuleInit(instance, instance, 0);
        return true;
    }();
    (void)started;
    auto key = std::make_tuple(std::string(kind), width, height);
    auto found = pictures.find(key);
    if (found == pictures.end()) {
        const std::string name(kind);
        const bool interlaced = name.ends_with("-interlaced");
        // The order of the tests matters: "png-rgb" is also a prefix of "png-rgba-interlaced", so
        // the longer prefix is tried first or that picture would lose its alpha. A name that
        // matches none of the tests gives a palette PNG.
        Bytes bytes = name == "jpeg"                  ? pixread_bench::MakeJpeg(width, height)
                      : name == "frame"               ? pixread_bench::MakeGifFrame(width, height)
                      : name == "animation"           ? pixread_bench::MakeGifAnimation(width, height, 10)
                      : name.starts_with("png-rgba")  ? pixread_bench::MakePng(width, height, PngColour::kRgba, interlaced)
                      : name.starts_with("png-rgb")   ? pixread_bench::MakePng(width, height, PngColour::kRgb, interlaced)
                                                      : pixread_bench::MakePng(width, height, PngColour::kPalette, interlaced);
        found = pictures.emplace(key, std::move(bytes)).first;
    }
    return found->second;
}

// Every layer through Pixread, at size (or the image's own when 0x0).
void DecodeWithPixread(benchmark::State &state, const Bytes &bytes, CSize size)
{
    CImgDecoder2 decoder;
    // The source, the decode and the freeing of the layers all lie inside the timed loop, while
    // the decoder is made once and used again.
    for (auto _ : state) {
        MemorySource source(bytes);
        CImgInfo info;
        CImgLayer **layers = nullptr;
        // The failure is noted inside the macros and acted on after YX_END_TRY, where the loop can
        // be left with an ordinary return.
        bool failed = false;
        YX_TRY {
            decoder.LoadImages(&source, &info, &layers, size.cx ? &size : nullptr, nullptr);
        } YX_CATCH(e) {
            failed = true;
        } YX_END_TRY
        if (failed) {
            state.SkipWithError("the decode failed");
            return;
        }
        benchmark::DoNotOptimize(layers[0]->m_image.m_bits);
        // The layers and the array that holds them belong to the caller after a decode, so both
        // are freed before the next round. The count comes from info, which the same call filled.
        for (int i = 0; i < info.m_layerCount; ++i)
            delete layers[i];
        delete[] layers;
    }
}

void PixreadJpeg(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
    // The sizes in JpegSizes divide evenly by each scale, so this division gives the same size as
    // libjpeg's rounding up: 1280x1024 at scale 8 is 160x128 on both sides. At scale 1 the full
    // size is passed, not a null pointer.
    DecodeWithPixread(state, Picture("jpeg", width, height), CSize(width / scale, height / scale));
}

// libjpeg-turbo with the same settings: the accurate DCT, fancy upsampling,
// scale 1/scale, one scan line per call into a picture of its own, made
// zero-filled for each decode as Pixread's pictures are.
void LibjpegJpeg(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
    const Bytes &bytes = Picture("jpeg", width, height);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr error{};
        // The error manager has to be in place before jpeg_create_decompress, which already
        // reports its failures through it. The standard one ends the process on a fatal error, so
        // no result is checked below.
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        // The scale goes between the two calls: jpeg_read_header sets the defaults, among them the
        // accurate DCT and fancy upsampling, and jpeg_start_decompress works out the output size
        // from what is set by then.
        cinfo.scale_num = 1;
        cinfo.scale_denom = static_cast<unsigned>(scale);
        jpeg_start_decompress(&cinfo);
        // These are the scaled dimensions, known only after the start. For 640x480 at scale 2 a
        // row is 320 * 3 = 960 bytes and there are 240 rows.
        const size_t rowBytes = cinfo.output_width * static_cast<size_t>(cinfo.output_components);
        auto *picture = static_cast<JSAMPLE *>(std::calloc(rowBytes * cinfo.output_height, 1));
        // jpeg_read_scanlines advances output_scanline by the rows it delivered, so the same field
        // ends the loop and picks the next row's place.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = picture + cinfo.output_scanline * rowBytes;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        benchmark::DoNotOptimize(picture);
        std::free(picture);
        // Destroying the object is allowed at any stage and releases all its memory, so no
        // jpeg_finish_decompress is needed first.
        jpeg_destroy_decompress(&cinfo);
    }
}

// The argument order is the one both functions read back through state.range: width, height,
// scale. Sharing this list gives the two libraries the same eight cases, so their results can be
// compared line by line.
void JpegSizes(benchmark::internal::Benchmark *b)
{
    for (int scale : {1, 2, 4, 8}) {
        b->Args({640, 480, scale});
        b->Args({1280, 1024, scale});
    }
    b->ArgNames({"w", "h", "scale"});
}

BENCHMARK(PixreadJpeg)->Apply(JpegSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibjpegJpeg)->Apply(JpegSizes)->Unit(benchmark::kMicrosecond);

// giflib's read callback, which returns the number of bytes delivered; giflib takes a short count
// as a failed read. UserData is the pointer given to DGifOpen, a MemorySource, and has to be cast
// back to that same type.
int ReadFromBytes(GifFileType *gif, GifByteType *buffer, int count)
{
    auto *source = static_cast<MemorySource *>(gif->UserData);
    return source->Read(buffer, count);
}

// giflib: every frame into its own raster.
void Giflib(benchmark::State &state, const Bytes &bytes)
{
    for (auto _ : state) {
        MemorySource source(bytes);
        int error = 0;
        GifFileType *gif = DGifOpen(&source, &ReadFromBytes, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib failed");
            return;
        }
        // This has to come before DGifCloseFile, which frees the saved images together with gif.
        // The source outlives both, as giflib reads through its address.
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        DGifCloseFile(gif, &error);
    }
}

// The empty size makes DecodeWithPixread pass a null size, so the picture keeps its own.
void PixreadGifFrame(benchmark::State &state) { DecodeWithPixread(state, Picture("frame", 640, 480), CSize()); }
void GiflibGifFrame(benchmark::State &state) { Giflib(state, Picture("frame", 640, 480)); }
void PixreadGifAnimation(benchmark::State &state) { DecodeWithPixread(state, Picture("animation", 160, 120), CSize()); }
void GiflibGifAnimation(benchmark::State &state) { Giflib(state, Picture("animation", 160, 120)); }

BENCHMARK(PixreadGifFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(GiflibGifFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixreadGifAnimation)->Unit(benchmark::kMicrosecond);
BENCHMARK(GiflibGifAnimation)->Unit(benchmark::kMicrosecond);

// These names are taken apart again in Picture: the start chooses the colour type and the ending
// "-interlaced" the interlacing. A change here needs the matching change there.
const char *PngKind(PngColour colour, bool interlaced)
{
    switch (colour) {
    case PngColour::kRgb:
        return interlaced ? "png-rgb-interlaced" : "png-rgb";
    case PngColour::kRgba:
        return interlaced ? "png-rgba-interlaced" : "png-rgba";
    case PngColour::kPalette:
        break;
    }
    return interlaced ? "png-palette-interlaced" : "png-palette";
}

void PixreadPng(benchmark::State &state, PngColour colour, bool interlaced, int width, int height)
{
    DecodeWithPixread(state, Picture(PngKind(colour, interlaced), width, height), CSize());
}

// A read cursor over bytes it does not own. position never passes the size, which keeps the
// subtraction in ReadPngBytes from wrapping.
struct PngBytes {
    const Bytes *bytes;
    std::size_t position;
};

void ReadPngBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto *source = static_cast<PngBytes *>(png_get_io_ptr(png));
    // libpng expects exactly length bytes or an error. With 100 bytes and position 96, a request
    // for 8 exceeds the 4 left; png_error then jumps to the setjmp in ReadPngWithLibpng and does
    // not return, so the copy is not reached.
    if (length > source->bytes->size() - source->position)
        png_error(png, "the data ends early");
    std::memcpy(data, source->bytes->data() + source->position, length);
    source->position += length;
}

// Takes the place of libpng's default handler, which prints to stderr. Returning lets the decode
// go on.
void IgnorePngWarning(png_structp, png_const_charp) {}

// What a decode with libpng leaves: Pixread's layout, rows padded to four
// pixels, colour as blue, green, red or palette indices, alpha in a plane of
// its own.
struct LibpngPicture {
    // This object owns all its pointers and starts with them null. The destructor accepts nulls,
    // so it cleans up correctly from whatever point a decode stopped at. It is handed on by
    // address, as a copy would free the same memory twice.
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0, padding = 0;
    BYTE *pixels = nullptr;
    BYTE *alpha = nullptr;
    BYTE *row = nullptr;      // one row with alpha, as libpng gives it
    BYTE *whole = nullptr;    // every row with alpha, for the passes
    PALETTEENTRY palette[256] = {};

    ~LibpngPicture()
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(pixels);
        std::free(alpha);
        std::free(row);
        std::free(whole);
    }
};

// Blue, green, red (or the index) into out and alpha into the plane.
void SplitAlpha(const BYTE *line, int width, int b, BYTE *out, BYTE *alpha)
{
    for (int x = 0; x < width; ++x) {
        // b counts the colour bytes, so a pixel takes b + 1 bytes and its alpha is at index b.
        // With b = 3, pixel 2 starts at byte 8, its colour goes to out[6] to out[8] and byte 11 to
        // alpha[2].
        const BYTE *pixel = line + x * (b + 1);
        if (b == 3) {
            out[3 * x] = pixel[0];
            out[3 * x + 1] = pixel[1];
            out[3 * x + 2] = pixel[2];
        } else {
            // With alpha present, a single colour byte is a grey value: PNG palette pictures have
            // no alpha channel of their own.
            out[x] = pixel[0];
        }
        alpha[x] = pixel[b];
    }
}

// libpng with Pixread's transforms: 16-bit samples stripped, small ones
// unpacked, colour in blue-green-red order, its interlace handling, one row
// per call into a new zero-filled picture. libpng jumps back here on
// failure: what this frame makes lives in *p, which has the destructor.
bool ReadPngWithLibpng(const Bytes &bytes, LibpngPicture *p)
{
    PngBytes source{&bytes, 0};
    p->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &IgnorePngWarning);
    p->info = p->png ? png_create_info_struct(p->png) : nullptr;
    // The null test comes first because png_jmpbuf needs a valid png. setjmp returns 0 when called
    // directly and nonzero when libpng jumps back, so any later libpng error ends here with false.
    if (!p->info || setjmp(png_jmpbuf(p->png)))
        return false;
    png_set_read_fn(p->png, &source, &ReadPngBytes);
    png_read_info(p->png, p->info);
    // The file's own colour type, read before the transforms. It decides everything below: pixel
    // size, palette and alpha plane.
    const int type = png_get_color_type(p->png, p->info);
    png_set_strip_16(p->png);
    png_set_packing(p->png);
    // The colour bit is set for palette pictures as well; their indices are not affected by the
    // swap.
    if (type & PNG_COLOR_MASK_COLOR)
        png_set_bgr(p->png);
    // Returns 7 for Adam7 and 1 otherwise. It also makes png_read_row work on full-width rows in
    // each pass, so every pass has to ask for all rows.
    const int passes = png_set_interlace_handling(p->png);
    // Applies the transforms chosen above, so they have to be set before it and png_get_rowbytes
    // asked after it.
    png_read_update_info(p->png, p->info);

    p->width = static_cast<int>(png_get_image_width(p->png, p->info));
    p->height = static_cast<int>(png_get_image_height(p->png, p->info));
    p->bytesPerPixel = type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA ? 3 : 1;
    // Counted in pixels, not bytes. Width 5 gives 3, so a three-byte row is (5 + 3) * 3 = 24 bytes
    // and an alpha row 8. The outer remainder turns 4 into 0 for widths such as 640.
    p->padding = (4 - p->width % 4) % 4;
    const int b = p->bytesPerPixel;
    const std::size_t stride = static_cast<std::size_t>(p->width + p->padding) * b;
    const std::size_t alphaStride = static_cast<std::size_t>(p->width + p->padding);
    const std::size_t rowBytes = png_get_rowbytes(p->png, p->info);
    const std::size_t height = static_cast<std::size_t>(p->height);
    p->pixels = static_cast<BYTE *>(std::calloc(stride * height, 1));
    if (!p->pixels)
        return false;
    png_colorp palette = nullptr;
    int entries = 0;
    // The colours belong to libpng and go with its structures, so they are copied. Entries beyond
    // those in the file stay zero.
    if (type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(p->png, p->info, &palette, &entries))
        for (int i = 0; i < std::min(entries, 256); ++i)
            p->palette[i] = PALETTEENTRY{palette[i].red, palette[i].green, palette[i].blue, 0};

    if (!(type & PNG_COLOR_MASK_ALPHA)) {
        // Each pass merges its pixels into what the earlier ones left in the row, so the rows have
        // to keep their contents between passes. The picture itself serves for that here.
        for (int pass = 0; pass < passes; ++pass)
            for (std::size_t y = 0; y < height; ++y)
                png_read_row(p->png, p->pixels + y * stride, nullptr);
    } else {
        p->alpha = static_cast<BYTE *>(std::calloc(alphaStride * height, 1));
        if (!p->alpha)
            return false;
        // Without interlacing a row is complete after one read, so a single buffer can be split
        // and used again.
        if (passes == 1) {
            p->row = static_cast<BYTE *>(std::calloc(rowBytes, 1));
            if (!p->row)
                return false;
            for (std::size_t y = 0; y < height; ++y) {
                png_read_row(p->png, p->row, nullptr);
                SplitAlpha(p->row, p->width, b, p->pixels + y * stride, p->alpha + y * alphaStride);
            }
        } else {
            // Interlaced rows are complete only after the last pass, so all are kept with their
            // alpha and split afterwards. For 1280x1024 in true colour this takes 1280 * 4 * 1024
            // = 5242880 bytes.
            p->whole = static_cast<BYTE *>(std::calloc(rowBytes * height, 1));
            if (!p->whole)
                return false;
            for (int pass = 0; pass < passes; ++pass)
                for (std::size_t y = 0; y < height; ++y)
                    png_read_row(p->png, p->whole + y * rowBytes, nullptr);
            for (std::size_t y = 0; y < height; ++y)
                SplitAlpha(p->whole + y * rowBytes, p->width, b, p->pixels + y * stride, p->alpha + y * alphaStride);
        }
    }
    // Reads the chunks after the picture data up to the end mark; an error among them also makes
    // the decode fail.
    png_read_end(p->png, nullptr);
    return true;
}

// Whether Pixread's decode of bytes left what libpng's did, pixel for pixel.
bool SameAsPixread(const Bytes &bytes)
{
    LibpngPicture reference;
    // False stands for a failed decode on either side as well as for a difference, and LibpngPng
    // reports them all with one message.
    if (!ReadPngWithLibpng(bytes, &reference))
        return false;
    CImgDecoder2 decoder;
    MemorySource source(bytes);
    CImgInfo info;
    CImgLayer **layers = nullptr;
    bool failed = false;
    YX_TRY {
        decoder.LoadImages(&source, &info, &layers, nullptr, nullptr);
    } YX_CATCH(e) {
        failed = true;
    } YX_END_TRY
    if (failed)
        return false;
    const CImgData &image = layers[0]->m_image;
    const std::size_t height = static_cast<std::size_t>(reference.height);
    // The order of the tests protects the comparisons: size and padding have to agree before the
    // pixels are read, and both alpha planes have to exist before they are compared.
    const bool same =
        image.m_size == CSize(reference.width, reference.height) && image.m_padding == reference.padding &&
        std::memcmp(image.m_bits, reference.pixels, static_cast<std::size_t>(image.RowBytes()) * height) == 0 &&
        (image.m_maskBits == nullptr) == (reference.alpha == nullptr) &&
        (!reference.alpha ||
         std::memcmp(image.m_maskBits, reference.alpha, static_cast<std::size_t>(image.MaskRowBytes()) * height) == 0);
    // image refers into the first layer, so the layers are freed only after the result is known.
    for (int i = 0; i < info.m_layerCount; ++i)
        delete layers[i];
    delete[] layers;
    return same;
}

void LibpngPng(benchmark::State &state, PngColour colour, bool interlaced, int width, int height)
{
    const Bytes &bytes = Picture(PngKind(colour, interlaced), width, height);
    // The comparison is fair only while both sides make the same picture.
    if (!SameAsPixread(bytes)) {
        state.SkipWithError("libpng's picture differs from Pixread's");
        return;
    }
    for (auto _ : state) {
        // Made inside the loop, so that freeing the picture is timed too, as DecodeWithPixread
        // times the deletion of its layers.
        LibpngPicture picture;
        if (!ReadPngWithLibpng(bytes, &picture)) {
            state.SkipWithError("libpng failed");
            return;
        }
        benchmark::DoNotOptimize(picture.pixels);
        benchmark::DoNotOptimize(picture.alpha);
    }
}

// Each picture's two decodes run one after the other, so that a machine
// whose load drifts weighs on both alike.
const bool kPngRegistered = [] {
    // Three colour types, two interlace settings and two sizes give twelve pictures and 24
    // benchmarks. This runs as a static initialiser, before main looks for what to run.
    const std::pair<PngColour, const char *> colours[] = {
        {PngColour::kRgb, "rgb"}, {PngColour::kRgba, "rgba"}, {PngColour::kPalette, "palette"}};
    for (const auto &[colour, name] : colours)
        for (const bool interlaced : {false, true})
            for (const auto &[width, height] : {std::pair{640, 480}, std::pair{1280, 1024}}) {
                // Gives names such as "rgba-interlaced/640x480", which follow the library's
                // prefix, so a filter on this part selects both sides.
                const std::string picture = std::string(name) + (interlaced ? "-interlaced/" : "/") +
                                            std::to_string(width) + "x" + std::to_string(height);
                benchmark::RegisterBenchmark(("PixreadPng/" + picture).c_str(), &PixreadPng, colour, interlaced, width, height)
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("LibpngPng/" + picture).c_str(), &LibpngPng, colour, interlaced, width, height)
                    ->Unit(benchmark::kMicrosecond);
            }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
