// Pixread's decodes from memory against the outside libraries called
// directly with the same settings: JPEG (whole and DCT-scaled by 1/2, 1/4,
// 1/8) against libjpeg-turbo reading one scan line per call, GIF against
// giflib. The pictures are made in memory at start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include <gif_lib.h>
#include <jpeglib.h>

#include "bench/pixread/pictures.h"
#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "handset/module.h"
#include "imagedecode/pixread.h"

namespace {

using pixread_bench::Bytes;

class MemorySource : public CDataSource2 {
public:
    explicit MemorySource(const Bytes &bytes) : bytes_(bytes) { m_size = static_cast<int>(bytes.size()); }
    int Read(void *buffer, int count) override
    {
        const int n = std::max(0, std::min(count, m_size - position_));
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int Tell() override { return position_; }
    int Seek(int offset, int origin) override
    {
        const long long base = origin == 0 ? 0 : origin == 1 ? position_ : origin == 2 ? m_size : -1;
        if (base < 0 || base + offset < 0 || base + offset > INT_MAX)
            return -1;
        position_ = static_cast<int>(base + offset);
        return 0;
    }
    const WCHAR *GetPath() override { return u""; }

private:
    const Bytes &bytes_;
    int position_ = 0;
};

const Bytes &Picture(const char *kind, int width, int height)
{
    static std::map<std::tuple<std::string, int, int>, Bytes> pictures;
    static const bool started = [] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ModuleInit(instance, instance, 0);
        return true;
    }();
    (void)started;
    auto key = std::make_tuple(std::string(kind), width, height);
    auto found = pictures.find(key);
    if (found == pictures.end()) {
        Bytes bytes = std::string(kind) == "jpeg"    ? pixread_bench::MakeJpeg(width, height)
                      : std::string(kind) == "frame" ? pixread_bench::MakeGifFrame(width, height)
                                                     : pixread_bench::MakeGifAnimation(width, height, 10);
        found = pictures.emplace(key, std::move(bytes)).first;
    }
    return found->second;
}

// Every layer through Pixread, at size (or the image's own when 0x0).
void DecodeWithPixread(benchmark::State &state, const Bytes &bytes, CSize size)
{
    CImgDecoder2 decoder;
    for (auto _ : state) {
        MemorySource source(bytes);
        CImgInfo info;
        CImgLayer **layers = nullptr;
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
        for (int i = 0; i < info.m_layerCount; ++i)
            delete layers[i];
        delete[] layers;
    }
}

void PixreadJpeg(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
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
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.scale_num = 1;
        cinfo.scale_denom = static_cast<unsigned>(scale);
        jpeg_start_decompress(&cinfo);
        const size_t rowBytes = cinfo.output_width * static_cast<size_t>(cinfo.output_components);
        auto *picture = static_cast<JSAMPLE *>(std::calloc(rowBytes * cinfo.output_height, 1));
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = picture + cinfo.output_scanline * rowBytes;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        benchmark::DoNotOptimize(picture);
        std::free(picture);
        jpeg_destroy_decompress(&cinfo);
    }
}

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
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        DGifCloseFile(gif, &error);
    }
}

void PixreadGifFrame(benchmark::State &state) { DecodeWithPixread(state, Picture("frame", 640, 480), CSize()); }
void GiflibGifFrame(benchmark::State &state) { Giflib(state, Picture("frame", 640, 480)); }
void PixreadGifAnimation(benchmark::State &state) { DecodeWithPixread(state, Picture("animation", 160, 120), CSize()); }
void GiflibGifAnimation(benchmark::State &state) { Giflib(state, Picture("animation", 160, 120)); }

BENCHMARK(PixreadGifFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(GiflibGifFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixreadGifAnimation)->Unit(benchmark::kMicrosecond);
BENCHMARK(GiflibGifAnimation)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
