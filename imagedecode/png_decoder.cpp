#include "imagedecode/png_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "handset/diag.h"
#include "imagedecode/byte_reader.h"
#include "imagedecode/decode_error.h"

namespace {

constexpr DWORD kPlaceLibrary = 42;
constexpr DWORD kPlaceDecode = 176;

[[noreturn]] void RaiseBadData(DWORD place, DWORD step)
{
    pixread::RaiseDecodeError(IDS_ERR_BAD_IMAGE_DATA, ERRMOD_PNG_DECODER, place, step);
}

// libpng's error function: keeps what went wrong and jumps back to the
// landing of the call in progress. It never returns.
void ErrorFunction(png_structp png, png_const_charp message)
{
    int *failure = static_cast<int *>(png_get_error_ptr(png));
    *failure = std::strcmp(message, "Too many IDAT's found") == 0 ? CPngDecoder2::kExtraData : CPngDecoder2::kBadData;
    png_longjmp(png, 1);
}

// Warnings are not shown (the handset showed none).
void WarningFunction(png_structp, png_const_charp) {}

// libpng's read function: exactly length bytes from the source's position. A
// short read is damage; whatever a caller's own source raises stays on this
// side of libpng and counts as one.
void ReadFunction(png_structp png, png_bytep data, std::size_t length)
{
    auto *source = static_cast<DecodeSource *>(png_get_io_ptr(png));
    bool complete = false;
    if (length <= INT_MAX) {
        try {
            DECODE_TRY {
                int got = 0;
                const BYTE *bytes = pixread::TakeBytes(source, data, static_cast<int>(length), &got);
                if (bytes != data && got > 0)
                    std::memcpy(data, bytes, static_cast<std::size_t>(got));
                complete = static_cast<std::size_t>(got) == length;
            } DECODE_CATCH(e) {
                complete = false;
            } DECODE_END_TRY
        } catch (...) {
            complete = false;
        }
    }
    // Outside every scope with a destructor: png_error jumps away.
    if (!complete)
        png_error(png, "Read error: the data ends early");
}

// Runs step(context) with libpng's errors landing here. Nothing with a
// destructor lives in this frame, and nothing in it changes after setjmp.
__attribute__((noinline)) bool RunLanded(png_structp png, void (*step)(void *), void *context)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    step(context);
    return true;
}

// step() under the landing: false when libpng gave up.
template <class Step>
bool Landed(png_structp png, Step &&step)
{
    return RunLanded(png, [](void *context) { (*static_cast<Step *>(context))(); }, &step);
}

// 0x00BBGGRR from three samples of the given depth: the byte the pixels
// keep, the high one of a 16-bit sample.
int ColourOf(int depth, int red, int green, int blue)
{
    const int shift = depth == 16 ? 8 : 0;
    return static_cast<int>(RGB((red >> shift) & 0xFF, (green >> shift) & 0xFF, (blue >> shift) & 0xFF));
}

} // namespace

CPngDecoder2::CPngDecoder2() noexcept : m_png(nullptr), m_info(nullptr), m_passes(0), m_failure(kNoFailure) {}

CPngDecoder2::~CPngDecoder2() { EndDecode(); }

void CPngDecoder2::EndDecode()
{
    if (m_png || m_info)
        png_destroy_read_struct(&m_png, &m_info, nullptr);
    m_png = nullptr;
    m_info = nullptr;
    m_passes = 0;
}

void CPngDecoder2::RaiseLibraryError() const
{
    if (m_failure == kExtraData)
        pixread::RaiseDecodeError(IDS_ERR_OPERATION_FAILED, ERRMOD_PNG_DECODER, kPlaceLibrary, 52);
    RaiseBadData(kPlaceLibrary, 53);
}

void CPngDecoder2::StartDecode(DecodeSource *source, IMGINFO *info)
{
    EndDecode();
    m_failure = kNoFailure;
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_failure, &ErrorFunction, &WarningFunction);
    m_info = m_png ? png_create_info_struct(m_png) : nullptr;
    if (!m_png || !m_info) {
        EndDecode();
        RaiseBadData(kPlaceLibrary, 53);
    }
    png_set_read_fn(m_png, source, &ReadFunction);
    if (!Landed(m_png, [this] { png_read_info(m_png, m_info); }))
        RaiseLibraryError();
    if (!info)
        return;

    const int type = png_get_color_type(m_png, m_info);
    const int depth = png_get_bit_depth(m_png, m_info);
    const bool grey = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA;
    info->format = FILETYPE_PNG;
    info->greyscale = grey;
    info->bitsPerPixel = grey || type == PNG_COLOR_TYPE_PALETTE ? depth : 24;
    info->layerCount = 1;
    info->flags = 1;
    info->size = CSize(static_cast<LONG>(png_get_image_width(m_png, m_info)),
                       static_cast<LONG>(png_get_image_height(m_png, m_info)));
    info->palette.count = 0;
    FillPalette(&info->palette);

    // Without bKGD the background stays as the record's initialiser left it.
    png_color_16p background = nullptr;
    if (png_get_bKGD(m_png, m_info, &background)) {
        png_colorp palette = nullptr;
        int entries = 0;
        if (type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(m_png, m_info, &palette, &entries)) {
            info->background = background->index < entries ? static_cast<int>(RGB(palette[background->index].red,
                                                                                     palette[background->index].green,
                                                                                     palette[background->index].blue))
                                                           : -1;
        } else if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) {
            info->background = ColourOf(depth, background->red, background->green, background->blue);
        } else {
            info->background = -1;
        }
    }

    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    int unit = 0;
    unsigned x = 0, y = 0;
    if (png_get_pHYs(m_png, m_info, &xPerMetre, &yPerMetre, &unit) && unit == PNG_RESOLUTION_METER) {
        x = static_cast<unsigned>(xPerMetre * 0.0254 + 0.5);
        y = static_cast<unsigned>(yPerMetre * 0.0254 + 0.5);
    }
    const bool known = x != 0 && y != 0;
    info->xResolution = known ? static_cast<int>(x) : -1;
    info->yResolution = known ? static_cast<int>(y) : -1;
}

void CPngDecoder2::FillPalette(PALETTEBLOCK *block)
{
    const int type = png_get_color_type(m_png, m_info);
    const int depth = png_get_bit_depth(m_png, m_info);
    const bool grey = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA;
    png_colorp palette = nullptr;
    int entries = 0;
    const bool hasPalette = png_get_PLTE(m_png, m_info, &palette, &entries) != 0;
    if (!block || (!grey && !hasPalette))
        return;
    block->version = PALETTEBLOCK::kVersion;
    if (grey) {
        const int count = depth >= 8 ? 256 : 1 << depth;
        const int step = depth >= 8 ? 1 : 255 / (count - 1);
        block->count = static_cast<WORD>(count);
        for (int i = 0; i < count; ++i) {
            const BYTE level = static_cast<BYTE>(i * step);
            block->entries[i] = PALETTEENTRY{level, level, level, 0};
        }
        return;
    }
    // A true-colour file's suggested palette leaves the count as it is.
    if (type != PNG_COLOR_TYPE_PALETTE)
        return;
    entries = std::clamp(entries, 0, PALETTEBLOCK::kEntries);
    block->count = static_cast<WORD>(entries);
    for (int i = 0; i < entries; ++i)
        block->entries[i] = PALETTEENTRY{palette[i].red, palette[i].green, palette[i].blue, 0};
}

void CPngDecoder2::LayerInfo(DecodeSource *, IMGLAYER *layer, int)
{
    if (!m_png || !m_info)
        RaiseBadData(kPlaceDecode, 549);
    const int type = png_get_color_type(m_png, m_info);
    const int depth = png_get_bit_depth(m_png, m_info);
    layer->interlaced = png_get_interlace_type(m_png, m_info) != PNG_INTERLACE_NONE;
    layer->userInput = FALSE;
    layer->delay = 0;
    layer->disposal = 0;
    layer->layerRect = CRect(0, 0, static_cast<LONG>(png_get_image_width(m_png, m_info)),
                             static_cast<LONG>(png_get_image_height(m_png, m_info)));
    layer->bytesPerPixel = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE ||
                                   type == PNG_COLOR_TYPE_GRAY_ALPHA
                               ? 1
                               : 3;
    layer->alpha = (type & PNG_COLOR_MASK_ALPHA) != 0;
    if (layer->alpha)
        layer->transparent = 0xFFFFFF;

    png_bytep alphas = nullptr;
    int count = 0;
    png_color_16p key = nullptr;
    if (!png_get_tRNS(m_png, m_info, &alphas, &count, &key))
        return;
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // The pixels keep a 16-bit sample's high byte, so the key does too.
        layer->transparent = depth == 16 ? key->gray >> 8 : key->gray;
    } else if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) {
        layer->transparent = ColourOf(depth, key->red, key->green, key->blue);
    } else if (type == PNG_COLOR_TYPE_PALETTE) {
        // The 1-byte output names one transparent entry: the first clear one.
        layer->transparent = -1;
        for (int i = 0; i < count; ++i) {
            if (alphas[i] == 0) {
                layer->transparent = i;
                break;
            }
        }
    }
}

void CPngDecoder2::ReadRow(BYTE *row)
{
    if (!m_png || !m_info || m_passes == 0)
        RaiseBadData(kPlaceDecode, 549);
    if (!Landed(m_png, [this, row] { png_read_row(m_png, row, nullptr); }))
        RaiseLibraryError();
}

void CPngDecoder2::ReadInterlaced(BYTE *image, std::size_t rowBytes)
{
    if (!image)
        RaiseBadData(kPlaceDecode, 553);
    const png_uint_32 height = png_get_image_height(m_png, m_info);
    // Each pass fills its pixels into every row, so the buffer ends with the
    // whole picture.
    for (int pass = 0; pass < m_passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            ReadRow(image + y * rowBytes);
}

void CPngDecoder2::DoDecode(DecodeSource *, IMGLAYER *layer, int, int)
{
    const int outWidth = layer->outputSize.cx;
    const int outHeight = layer->outputSize.cy;
    if (!layer->pixels || outWidth <= 0 || outHeight <= 0)
        return;
    if (!m_png || !m_info)
        RaiseBadData(kPlaceDecode, 549);
    const std::int64_t lw = png_get_image_width(m_png, m_info);
    const std::int64_t lh = png_get_image_height(m_png, m_info);
    const CRect picture(0, 0, static_cast<LONG>(lw), static_cast<LONG>(lh));
    CRect part;
    if (!part.IntersectRect(&picture, &layer->sourceRect))
        return;
    const std::int64_t sx = part.left, sy = part.top, sw = part.Width(), sh = part.Height();
    const int type = png_get_color_type(m_png, m_info);
    const int b = layer->bytesPerPixel == 3 ? 3 : 1;
    const int a = layer->alpha ? 1 : 0;
    const int pixelBytes = b + a;
    const std::ptrdiff_t outRowBytes = static_cast<std::ptrdiff_t>(outWidth + layer->extraPixels) * b;
    const std::ptrdiff_t alphaRowBytes = outWidth + layer->extraPixels;
    const bool interlaced = png_get_interlace_type(m_png, m_info) != PNG_INTERLACE_NONE;

    BYTE *row = nullptr;
    BYTE *image = nullptr;
    DECODE_TRY {
        const bool set = Landed(m_png, [this, type] {
            png_set_strip_16(m_png);
            png_set_packing(m_png);
            if (type & PNG_COLOR_MASK_COLOR)
                png_set_bgr(m_png);
        });
        if (!set)
            RaiseLibraryError();
        FillPalette(layer->paletteTarget);
        int passes = 0;
        if (!Landed(m_png, [this, &passes] {
                passes = png_set_interlace_handling(m_png);
                png_read_update_info(m_png, m_info);
            }))
            RaiseLibraryError();
        m_passes = passes;

        // Sizes in 64 bits: libpng allows sides of a million pixels.
        const std::uint64_t rowBytes = static_cast<std::uint64_t>(lw) * pixelBytes;
        HANDSET_DEBUG_ASSERT(rowBytes == png_get_rowbytes(m_png, m_info));
        const std::uint64_t held = std::max<std::uint64_t>(rowBytes, png_get_rowbytes(m_png, m_info));
        row = static_cast<BYTE *>(pixread::AllocateDecodeBlock(held, {ERRMOD_PNG_DECODER, kPlaceDecode, 299}));
        std::memset(row, 0, static_cast<std::size_t>(held));
        if (interlaced && m_passes > 1) {
            const std::uint64_t imageBytes = held * static_cast<std::uint64_t>(lh);
            image = static_cast<BYTE *>(pixread::AllocateDecodeBlock(imageBytes, {ERRMOD_PNG_DECODER, kPlaceDecode, 305}));
            std::memset(image, 0, static_cast<std::size_t>(imageBytes));
            ReadInterlaced(image, static_cast<std::size_t>(held));
        }
        // The next row of the picture: from the whole picture, or read now.
        std::int64_t nextRow = 0;
        auto rowAt = [&](std::int64_t y, BYTE *target) -> const BYTE * {
            if (image)
                return image + static_cast<std::size_t>(y) * static_cast<std::size_t>(held);
            for (; nextRow <= y; ++nextRow)
                ReadRow(target);
            return target;
        };
        // Output pixel x of out (and its alpha) from source pixel c of line.
        auto store = [&](const BYTE *line, std::int64_t c, BYTE *out, BYTE *alpha, int x) {
            const BYTE *pixel = line + c * pixelBytes;
            if (b == 3) {
                out[3 * x] = pixel[0];
                out[3 * x + 1] = pixel[1];
                out[3 * x + 2] = pixel[2];
            } else {
                out[x] = pixel[0];
            }
            if (a && alpha)
                alpha[x] = pixel[b];
        };

        if (outWidth == sw && sw == lw && outHeight == sh && sh == lh) {
            for (int y = 0; y < outHeight; ++y) {
                BYTE *out = layer->pixels + y * outRowBytes;
                BYTE *alpha = layer->alphaPlane ? layer->alphaPlane + y * alphaRowBytes : nullptr;
                if (!image && !a) {
                    // The row as libpng gives it is the output row.
                    rowAt(y, out);
                    continue;
                }
                const BYTE *line = rowAt(y, row);
                if (!a) {
                    std::memcpy(out, line, static_cast<std::size_t>(outWidth) * b);
                    continue;
                }
                for (int x = 0; x < outWidth; ++x)
                    store(line, x, out, alpha, x);
            }
        } else {
            std::int64_t previous = -1;
            for (int y = 0; y < outHeight; ++y) {
                BYTE *out = layer->pixels + y * outRowBytes;
                BYTE *alpha = layer->alphaPlane ? layer->alphaPlane + y * alphaRowBytes : nullptr;
                const std::int64_t r = sy + std::int64_t{y} * sh / outHeight;
                if (r == previous) {
                    std::memcpy(out, out - outRowBytes, static_cast<std::size_t>(outWidth) * b);
                    if (alpha)
                        std::memcpy(alpha, alpha - alphaRowBytes, static_cast<std::size_t>(outWidth));
                    continue;
                }
                previous = r;
                const BYTE *line = rowAt(r, row);
                for (int x = 0; x < outWidth; ++x)
                    store(line, sx + std::int64_t{x} * sw / outWidth, out, alpha, x);
            }
        }
        // Also after an early stop: libpng meets the image data not read.
        if (!Landed(m_png, [this] { png_read_end(m_png, nullptr); }))
            RaiseLibraryError();
    } DECODE_CATCH(e) {
        pixread::FreeDecodeBlock(row);
        pixread::FreeDecodeBlock(image);
        // Extra image data ends the decode quietly with the rows so far;
        // damaged data and a full memory pass on.
        if (e->GetMessageId() != IDS_ERR_OPERATION_FAILED)
            pixread::PassOnDecodeError();
        row = nullptr;
        image = nullptr;
    } DECODE_END_TRY
    pixread::FreeDecodeBlock(row);
    pixread::FreeDecodeBlock(image);
}
