#include "imagedecode/jpeg_decoder.h"

#include <jerror.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imagedecode/decode_error.h"
#include "imagedecode/jpeg_source.h"
#include "imagedecode/jpeg_standard_tables.h"
#include "imagedecode/nearest_map.h"

static_assert(JPEG_LIB_VERSION == 62, "the decoder is written against libjpeg's version 62 interface");

namespace {

constexpr int kLibraryVersion = 62;
constexpr DWORD kPlaceLibrary = 42;
constexpr DWORD kPlaceNoObject = 176;
constexpr DWORD kPlaceRowBuffer = 63;

using ErrorManager = CJpegDecoder2::ErrorManager;

void ErrorExit(j_common_ptr cinfo)
{
    auto *error = reinterpret_cast<ErrorManager *>(cinfo->err);
    error->code = cinfo->err->msg_code;
    std::longjmp(error->landing, 1);
}

// Warnings and trace messages are not shown.
void OutputMessage(j_common_ptr) {}

// Runs step(context) with the error exit landing here. Nothing with a
// destructor lives in this frame, and nothing in it changes after setjmp.
__attribute__((noinline)) bool RunLanded(ErrorManager *error, void (*step)(void *), void *context)
{
    if (setjmp(error->landing) != 0)
        return false;
    step(context);
    return true;
}

// step() under the landing: false when libjpeg gave up (error->code says why).
template <class Step>
bool Landed(ErrorManager *error, Step &&step)
{
    return RunLanded(error, [](void *context) { (*static_cast<Step *>(context))(); }, &step);
}

[[noreturn]] void RaiseLibraryError(int code)
{
    if (code == JERR_OUT_OF_MEMORY)
        pixread::RaiseDecodeError(IDS_ERR_OUT_OF_MEMORY, ERRMOD_JPEG_DECODER, kPlaceLibrary, 1);
    pixread::RaiseDecodeError(IDS_ERR_BAD_IMAGE_DATA, ERRMOD_JPEG_DECODER, kPlaceLibrary, 2);
}

// The ceiling of a * b / c, in 64 bits (all three above 0).
std::int64_t CeilScale(std::int64_t a, std::int64_t b, std::int64_t c) { return (a * b + c - 1) / c; }

} // namespace

CJpegDecoder2::CJpegDecoder2() noexcept : m_created(FALSE), m_info{}, m_error{} {}

CJpegDecoder2::~CJpegDecoder2() { EndDecode(); }

void CJpegDecoder2::EndDecode()
{
    if (!m_created)
        return;
    jpeg_destroy_decompress(&m_info);
    std::memset(&m_info, 0, sizeof m_info);
    m_created = FALSE;
}

void CJpegDecoder2::StartDecode(DecodeSource *source, IMGINFO *info)
{
    EndDecode();
    jpeg_std_error(&m_error.pub);
    m_error.pub.error_exit = &ErrorExit;
    m_error.pub.output_message = &OutputMessage;
    m_error.code = 0;
    m_info.err = &m_error.pub;
    if (!Landed(&m_error, [this] { jpeg_CreateDecompress(&m_info, kLibraryVersion, sizeof m_info); }))
        RaiseLibraryError(m_error.code);
    m_created = TRUE;

    const bool read = Landed(&m_error, [this, source] {
        pixread::InstallJpegSource(&m_info, source);
        jpeg_save_markers(&m_info, JPEG_APP0, pixread::kAvi1Bytes);
        jpeg_read_header(&m_info, TRUE);
        // A Motion-JPEG frame without tables decodes with the standard ones.
        if (pixread::IsAvi1Frame(&m_info) && pixread::HasNoHuffmanTables(&m_info))
            pixread::LoadStandardHuffmanTables(&m_info);
    });
    if (!read)
        RaiseLibraryError(m_error.code);

    if (!info)
        return;
    const bool grey = m_info.out_color_space == JCS_GRAYSCALE;
    info->format = FILETYPE_JPEG;
    info->bitsPerPixel = grey ? 8 : 24;
    info->greyscale = grey;
    info->background = -1;
    info->layerCount = 1;
    info->flags = 1;
    info->size = CSize(static_cast<LONG>(m_info.image_width), static_cast<LONG>(m_info.image_height));
    info->palette.count = 0;
    if (m_info.density_unit == 1) {
        info->xResolution = m_info.X_density;
        info->yResolution = m_info.Y_density;
    } else if (m_info.density_unit == 2) {
        info->xResolution = static_cast<int>(m_info.X_density * 2.54 + 0.5);
        info->yResolution = static_cast<int>(m_info.Y_density * 2.54 + 0.5);
    }
}

void CJpegDecoder2::LayerInfo(DecodeSource *, IMGLAYER *layer, int)
{
    if (!m_created)
        pixread::RaiseDecodeError(IDS_ERR_GENERAL, ERRMOD_JPEG_DECODER, kPlaceNoObject, 1);
    layer->interlaced = FALSE;
    layer->userInput = FALSE;
    layer->delay = 0;
    layer->disposal = 0;
    layer->layerRect = CRect(0, 0, static_cast<LONG>(m_info.image_width), static_cast<LONG>(m_info.image_height));
    layer->alpha = FALSE;
    layer->bytesPerPixel = m_info.out_color_space == JCS_GRAYSCALE ? 1 : 3;
}

void CJpegDecoder2::DoDecode(DecodeSource *, IMGLAYER *layer, int, int fast)
{
    if (!m_created)
        pixread::RaiseDecodeError(IDS_ERR_GENERAL, ERRMOD_JPEG_DECODER, kPlaceNoObject, 1);
    const int width = layer->outputSize.cx;
    const int height = layer->outputSize.cy;
    if (!layer->pixels || width <= 0 || height <= 0)
        return;
    const CRect picture(0, 0, static_cast<LONG>(m_info.image_width), static_cast<LONG>(m_info.image_height));
    CRect part;
    if (!part.IntersectRect(&picture, &layer->sourceRect))
        return;
    std::int64_t lw = picture.Width(), lh = picture.Height();
    std::int64_t sx = part.left, sy = part.top, sw = part.Width(), sh = part.Height();

    const bool grey = m_info.out_color_space == JCS_GRAYSCALE;
    if (grey && layer->paletteTarget) {
        PALETTEBLOCK *palette = layer->paletteTarget;
        palette->version = PALETTEBLOCK::kVersion;
        palette->count = PALETTEBLOCK::kEntries;
        for (int i = 0; i < PALETTEBLOCK::kEntries; ++i)
            palette->entries[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
    if (fast) {
        m_info.dct_method = JDCT_IFAST;
        m_info.do_fancy_upsampling = FALSE;
        m_info.do_block_smoothing = FALSE;
    }

    // Shrink in the DCT first when the output is smaller both ways. libjpeg
    // scales by M/8, so only 1/2, 1/4 and 1/8 keep the picture's proportions
    // as asked.
    if (height < sh && width < sw) {
        std::int64_t d = std::min(sw / width, sh / height);
        if (d >= 2) {
            d = d >= 8 ? 8 : d >= 4 ? 4 : 2;
            m_info.scale_num = 1;
            m_info.scale_denom = static_cast<unsigned>(d);
            if (!Landed(&m_error, [this] { jpeg_calc_output_dimensions(&m_info); })) {
                if (m_error.code == JERR_OUT_OF_MEMORY)
                    RaiseLibraryError(m_error.code);
                return;
            }
            const std::int64_t ow = m_info.output_width, oh = m_info.output_height;
            const std::int64_t scaledH = sh == lh ? oh : CeilScale(sh, oh, lh);
            const std::int64_t scaledW = sw == lw ? ow : CeilScale(sw, ow, lw);
            sy = sy * oh / lh;
            sx = sx * ow / lw;
            sh = std::clamp<std::int64_t>(scaledH, 1, oh - sy);
            sw = std::clamp<std::int64_t>(scaledW, 1, ow - sx);
            lw = ow;
            lh = oh;
        }
    }

    // libjpeg-turbo can write blue, green, red itself: the same values the
    // row copy would store, without the copy.
    const bool bgr = m_info.out_color_space == JCS_RGB;
#if defined(JCS_EXTENSIONS)
    if (bgr)
        m_info.out_color_space = JCS_EXT_BGR;
#else
#error "the decoder relies on libjpeg-turbo's blue, green, red output"
#endif
    if (!Landed(&m_error, [this] { jpeg_start_decompress(&m_info); })) {
        if (m_error.code == JERR_OUT_OF_MEMORY)
            RaiseLibraryError(m_error.code);
        return;   // a corrupt or cut stream: the picture stays as it was
    }
    lw = m_info.output_width;
    lh = m_info.output_height;
    const int components = m_info.output_components;
    const int bytesPerPixel = grey ? 1 : 3;
    // Rows that libjpeg can write into the picture as they are: grey, or
    // blue, green, red.
    const bool direct = (grey && components == 1) || (bgr && components == 3);
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width + layer->extraPixels) * bytesPerPixel;
    BYTE *row = static_cast<BYTE *>(pixread::AllocateDecodeBlock(static_cast<std::size_t>(lw * components),
                                                                 {ERRMOD_JPEG_DECODER, kPlaceRowBuffer, 11}));
    // One scan line into target (the row buffer when NULL); false when
    // libjpeg gave up.
    auto readLine = [this, &row](BYTE *target) {
        JSAMPROW line = target ? target : row;
        return Landed(&m_error, [this, &line] { jpeg_read_scanlines(&m_info, &line, 1); });
    };
    // Blue, green, red from the third, second and first component of a
    // colour row; as they are when libjpeg wrote them in that order.
    auto convert = [&](BYTE *out, std::int64_t first, std::int64_t span, int count) {
        if (direct)
            pixread::MapRowN(row, bytesPerPixel, static_cast<int>(first), static_cast<int>(span), out, count);
        else
            pixread::MapRowBgr(row, components, static_cast<int>(first), static_cast<int>(span), out, count);
    };

    bool complete = true;
    if (width == sw && sw == lw && height == sh && sh == lh) {
        // The whole, possibly scaled, picture: row for row.
        while (complete && m_info.output_scanline < m_info.output_height) {
            BYTE *out = layer->pixels + static_cast<std::ptrdiff_t>(m_info.output_scanline) * rowBytes;
            complete = readLine(direct ? out : nullptr);
            if (complete && !direct)
                convert(out, 0, lw, width);
        }
    } else {
        for (std::int64_t m = 0; complete && m < sy; ++m)
            complete = readLine(nullptr);
        pixread::NearestStep rows(static_cast<int>(sy), static_cast<int>(sh), height);
        std::int64_t decoded = sy - 1;
        for (int y = 0; complete && y < height; ++y, rows.Next()) {
            BYTE *out = layer->pixels + y * rowBytes;
            const int r = rows.Value();
            if (r == decoded) {
                std::memcpy(out, out - rowBytes, static_cast<std::size_t>(width) * bytesPerPixel);
                continue;
            }
            while (complete && decoded < r) {
                complete = readLine(nullptr);
                ++decoded;
            }
            if (complete)
                convert(out, sx, sw, width);
        }
    }
    pixread::FreeDecodeBlock(row);
    // A corrupt or cut stream keeps the rows decoded so far; running out of
    // memory is an error.
    if (!complete && m_error.code == JERR_OUT_OF_MEMORY)
        RaiseLibraryError(m_error.code);
}
