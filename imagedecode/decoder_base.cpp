/*
 * Runs the public decode operations over the steps a format decoder supplies: StartDecode, then
 * LayerInfo and DoDecode layer by layer, then EndDecode. The path forms check their arguments,
 * open a file source, hand it to the matching source form and delete it afterwards. Handlers free
 * what their own scope made before passing the error on. Pixel memory belongs to the CImgData
 * being filled; IMGLAYER only carries pointers to it into DoDecode.
 */
#include "imagedecode/decoder_base.h"

#include <cstdint>
#include <limits>

#include "foundation/allocation.h"
#include "imagedecode/byte_reader.h"
#include "imagedecode/decode_error.h"
#include "imagedecode/exif_reader.h"
#include "imagedecode/fit_size.h"
#include "imagedecode/img_data.h"
#include "imagedecode/img_info.h"
#include "imagedecode/img_layer.h"

namespace {

// Each place code tags one operation's errors; the step beside it tells the causes apart: 1 bad
// arguments, 2 no layers, 3 the layer array, 4 a layer object.
constexpr DWORD kPlaceImageInfoPath = 18;
constexpr DWORD kPlacePreviewPath = 35;
constexpr DWORD kPlacePreview = 72;
constexpr DWORD kPlaceImagesPath = 104;
constexpr DWORD kPlaceImagesSize = 144;
constexpr DWORD kPlaceImagesPercent = 146;

bool IsEmptyPath(const WCHAR *path) { return !path || path[0] == 0; }

// A side of the output in 64 bits; one that does not fit in 32 bits cannot
// be allocated, and raises what Create raises for that.
LONG OutputSide(std::int64_t side)
{
    // LoadLayers has already skipped sides of 0 or less, so only the upper bound is tested. A
    // 2000000 wide layer at 200000 percent gives 4000000000, above 2147483647, and raises instead
    // of wrapping in the cast.
    if (side > std::numeric_limits<LONG>::max())
        RaiseOutOfMemory();
    return static_cast<LONG>(side);
}

} // namespace

CDecoderBase2::CDecoderBase2() noexcept {}

CDecoderBase2::CDecoderBase2(const CDecoderBase2 &) noexcept {}

CDecoderBase2 &CDecoderBase2::operator=(const CDecoderBase2 &) noexcept { return *this; }

CDecoderBase2::~CDecoderBase2() {}

void CDecoderBase2::GetImageInfo(DecodeSource *source, IMGINFO *info)
{
    DECODE_TRY {
        StartDecode(source, info);
    } DECODE_CATCH(e) {
        // Also runs when StartDecode itself raised, so a decoder must be able to release a
        // half-opened image.
        EndDecode();
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    EndDecode();
}

void CDecoderBase2::GetImageInfo(const WCHAR *path, IMGINFO *info)
{
    if (IsEmptyPath(path) || !info)
        pixread::RaiseDecodeError(IDS_ERR_INVALID_ARG, ERRMOD_DECODER_BASE, kPlaceImageInfoPath, 1);
    DecodeSource *source = nullptr;
    // Opened before the TRY: if this raises, no source is left to delete.
    CreateFileDataSource(path, &source);
    DECODE_TRY {
        GetImageInfo(source, info);
    } DECODE_CATCH(e) {
        delete source;
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    delete source;
}

void CDecoderBase2::GetImageLayerInfo(DecodeSource *source, IMGLAYER *layer, int index)
{
    IMGINFO info;
    DECODE_TRY {
        StartDecode(source, &info);
        LayerInfo(source, layer, index);
    } DECODE_CATCH(e) {
        EndDecode();
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    EndDecode();
}

// Must run before StartDecode, since it moves the position the decoder starts from. The
// thumbnail's offset counts from the start of the file, hence origin 0. Without a path, a JPEG
// type or a thumbnail, the source stays where it was and the picture itself is decoded.
void CDecoderBase2::SeekToThumbnail(DecodeSource *source)
{
    const WCHAR *path = pixread::SourcePath(source);
    if (IsEmptyPath(path) || GetFileType(source) != FILETYPE_JPEG)
        return;
    CExifReader reader;
    int offset = 0;
    int length = 0;
    // The JPEG decoder starts where the source stands, so it reads the
    // thumbnail instead of the picture.
    if (reader.FindThumbnail(path, &offset, &length))
        pixread::SeekSource(source, offset, 0);
}

void CDecoderBase2::LoadPreview(DecodeSource *source, CImgData *image, CSize size)
{
    IMGINFO info;
    IMGLAYER layer;
    SeekToThumbnail(source);
    DECODE_TRY {
        StartDecode(source, &info);
        if (info.layerCount <= 0)
            pixread::RaiseDecodeError(IDS_ERR_NO_IMAGE, ERRMOD_DECODER_BASE, kPlacePreview, 2);
        LayerInfo(source, &layer, 0);
        CSize fitted;
        FitSizeKeepAspect(size.cx, size.cy, layer.layerRect.Width(), layer.layerRect.Height(), &fitted, FALSE);
        image->Create(fitted.cx, fitted.cy, layer.bytesPerPixel, layer.alpha);
        image->m_transparent = layer.transparent;
        // An empty layer or fit leaves the picture empty: nothing to decode.
        if (image->m_bits) {
            AssignImgLayerDecodeInfo(&layer, &layer.layerRect, image);
            DoDecode(source, &layer, 0, 1);
        }
    } DECODE_CATCH(e) {
        // The picture may be created but only partly decoded by now, so it is emptied before the
        // error goes on.
        image->Free();
        EndDecode();
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    EndDecode();
}

void CDecoderBase2::LoadPreview(const WCHAR *path, CImgData *image, CSize size)
{
    if (IsEmptyPath(path) || !image || size.cx <= 0 || size.cy <= 0)
        pixread::RaiseDecodeError(IDS_ERR_INVALID_ARG, ERRMOD_DECODER_BASE, kPlacePreviewPath, 1);
    DecodeSource *source = nullptr;
    CreateFileDataSource(path, &source);
    DECODE_TRY {
        LoadPreview(source, image, size);
    } DECODE_CATCH(e) {
        delete source;
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    delete source;
}

void CDecoderBase2::LoadImages(DecodeSource *source, CImgInfo *info, CImgLayer ***layers, int percent)
{
    LoadLayers(source, info, layers, kPlaceImagesPercent, percent, nullptr, nullptr);
}

void CDecoderBase2::LoadImages(DecodeSource *source, CImgInfo *info, CImgLayer ***layers, CSize *size, CRect *crop)
{
    LoadLayers(source, info, layers, kPlaceImagesSize, 0, size, crop);
}

void CDecoderBase2::LoadImages(const WCHAR *path, CImgInfo *info, CImgLayer ***layers, CSize *size, CRect *crop)
{
    if (IsEmptyPath(path) || !info || !layers)
        pixread::RaiseDecodeError(IDS_ERR_INVALID_ARG, ERRMOD_DECODER_BASE, kPlaceImagesPath, 1);
    DecodeSource *source = nullptr;
    CreateFileDataSource(path, &source);
    DECODE_TRY {
        LoadImages(source, info, layers, size, crop);
    } DECODE_CATCH(e) {
        delete source;
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    delete source;
}

void CDecoderBase2::LoadLayers(DecodeSource *source, CImgInfo *info, CImgLayer ***layers, DWORD place, int percent,
                               CSize *size, CRect *crop)
{
    // place doubles as the switch between the two forms: with 146 only percent counts, with 144
    // only size and crop, either of which may be null.
    const bool percentForm = place == kPlaceImagesPercent;
    *layers = nullptr;
    IMGINFO local;
    CImgLayer **array = nullptr;
    int count = 0;
    DECODE_TRY {
        StartDecode(source, &local);
        if (local.layerCount <= 0)
            pixread::RaiseDecodeError(IDS_ERR_NO_IMAGE, ERRMOD_DECODER_BASE, place, 2);
        AssignImgInfo(info, &local);
        array = pixread::NewPointerArray<CImgLayer>(local.layerCount, {ERRMOD_DECODER_BASE, place, 3});
        count = local.layerCount;
        for (int i = 0; i < count; ++i) {
            IMGLAYER layer;
            CImgLayer *layerObject = pixread::NewDecodeObject<CImgLayer>({ERRMOD_DECODER_BASE, place, 4});
            // Stored before any later step can raise, so the handler finds and deletes it. Entries
            // not yet reached are still null, and deleting null does nothing.
            array[i] = layerObject;
            LayerInfo(source, &layer, i);
            AssignImgLayer(layerObject, &layer);

            CRect sourceRect = layer.layerRect;
            // Crop and layerRect share the image's coordinates: a layer spanning x 0 to 100 under
            // a crop from 50 to 150 keeps 50 to 100.
            if (!percentForm && crop)
                sourceRect.IntersectRect(&layer.layerRect, crop);
            const std::int64_t sw = sourceRect.Width();
            const std::int64_t sh = sourceRect.Height();
            if (sw <= 0 || sh <= 0)
                continue;   // the layer lies outside the crop: undecoded

            // In 64 bits: the same results wherever 32 bits did not overflow.
            std::int64_t width = sw;
            std::int64_t height = sh;
            if (percentForm) {
                // Division drops the fraction: a side of 3 at 10 percent gives 30 / 100 = 0, and
                // the layer stays undecoded.
                width = percent * sw / 100;
                height = percent * sh / 100;
            } else if (size) {
                if (local.size.cx <= 0 || local.size.cy <= 0)
                    continue;
                // Scaled by the whole image's ratio, so layers keep their proportions to one
                // another. In an 800 x 600 image wanted at 400 x 300, a 200 x 100 piece becomes
                // 200 * 400 / 800 = 100 by 100 * 300 / 600 = 50.
                width = sw * size->cx / local.size.cx;
                height = sh * size->cy / local.size.cy;
            }
            // Nothing to draw into (a tiny percent or frame): undecoded.
            if (width <= 0 || height <= 0)
                continue;
            layerObject->m_image.Create(OutputSide(width), OutputSide(height), layer.bytesPerPixel, layer.alpha);
            layerObject->m_image.m_transparent = layer.transparent;
            AssignImgLayerDecodeInfo(&layer, &sourceRect, &layerObject->m_image);
            DoDecode(source, &layer, i, 0);
            // Reached only after a decode: a layer skipped above stays in the array with its
            // description but no decoded rectangle.
            AssignImgLayer2(layerObject, &layer);
        }
    } DECODE_CATCH(e) {
        for (int i = 0; i < count; ++i)
            delete array[i];
        delete[] array;
        info->Free();
        EndDecode();
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
    EndDecode();
    *layers = array;
}

void CDecoderBase2::AssignImgInfo(CImgInfo *imgInfo, IMGINFO *info)
{
    imgInfo->m_format = static_cast<BYTE>(info->format);
    imgInfo->m_background = info->background;
    // Greyscale gets 257, which no power of two can equal. Otherwise 8 bits give 1 << 8 = 256, and
    // depths above 24 are held at 0x1000000, the value for 24, which also keeps the shift in
    // range.
    if (info->greyscale)
        imgInfo->m_colourCount = 257;
    else if (info->bitsPerPixel > 24)
        imgInfo->m_colourCount = 0x1000000;
    else
        imgInfo->m_colourCount = 1 << (info->bitsPerPixel > 0 ? info->bitsPerPixel : 0);
    imgInfo->m_layerCount = info->layerCount;
    imgInfo->m_flags = info->flags;
    imgInfo->m_size = info->size;
}

void CDecoderBase2::AssignImgLayer(CImgLayer *layerObject, IMGLAYER *layer)
{
    layerObject->m_delay = static_cast<WORD>(layer->delay);
    layerObject->m_disposal = static_cast<BYTE>(layer->disposal);
    layerObject->m_interlaced = static_cast<BYTE>(layer->interlaced);
    layerObject->m_userInput = static_cast<BYTE>(layer->userInput);
    layerObject->m_layerRect = layer->layerRect;
}

void CDecoderBase2::AssignImgLayer2(CImgLayer *layerObject, IMGLAYER *layer)
{
    layerObject->m_decodedRect = layer->sourceRect;
}

void CDecoderBase2::AssignImgLayerDecodeInfo(IMGLAYER *layer, CRect *rect, CImgData *image)
{
    // Call this after Create, which makes the buffers: the record borrows these pointers, and
    // image must outlive the DoDecode that writes through them.
    layer->sourceRect = *rect;
    layer->outputSize = image->m_size;
    layer->pixels = image->m_bits;
    layer->alphaPlane = image->m_maskBits;
    layer->extraPixels = image->m_padding;
    layer->paletteTarget = image->m_palette;
}
