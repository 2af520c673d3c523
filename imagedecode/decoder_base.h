// CDecoderBase2: the exported abstract decoder of Pixread. It implements the
// public operations once, over four protected steps that every format
// decoder implements: StartDecode, LayerInfo, DoDecode, EndDecode. Every
// public operation runs one StartDecode ... EndDecode bracket and ends it on
// every path; failures are raised as CYxException.
#pragma once

#include "handset/module.h"
#include "handset/types.h"
#include "imagedecode/decode_source.h"
#include "imagedecode/img_records.h"
#include "platform/classlib/size_rect.h"

class CImgData;
class CImgInfo;
class CImgLayer;

// Marks what Pixread exports; its export list says which members. The
// camera program's build exports nothing: its classes stay hidden inside
// the program, apart from Pixread's classes of the same names.
#if defined(PIXREAD_CAMERA_BUILD)
#define PIXREAD_API
#else
#define PIXREAD_API HANDSET_EXPORT
#endif

class PIXREAD_API CDecoderBase2 {
public:
    CDecoderBase2() noexcept;
    // Copying copies nothing: a decode belongs to exactly one object.
    CDecoderBase2(const CDecoderBase2 &other) noexcept;
    CDecoderBase2 &operator=(const CDecoderBase2 &other) noexcept;

    // Virtual slots 1 to 9, in this order.
    virtual ~CDecoderBase2();
    // The image's description; the caller initialises info.
    virtual void GetImageInfo(DecodeSource *source, IMGINFO *info);
    // 46002 (30001, 18, 1, 0) for a NULL or empty path or a NULL info.
    virtual void GetImageInfo(const WCHAR *path, IMGINFO *info);
    // Layer index's description (fields 1 to 8); the index is the format
    // decoder's to check. The caller initialises layer.
    virtual void GetImageLayerInfo(DecodeSource *source, IMGLAYER *layer, int index);
    // The first layer fitted into size (never enlarged) by the fast decode.
    // A layer or fit with a side of 0 gives the empty picture.
    virtual void LoadPreview(DecodeSource *source, CImgData *image, CSize size);
    // 46002 (30001, 35, 1, 0) for a NULL or empty path, a NULL image or a
    // size side of 0 or less.
    virtual void LoadPreview(const WCHAR *path, CImgData *image, CSize size);
    // Every layer, each scaled by percent. *layers receives a new array of
    // the layer count (free it with delete[]) of new layers (delete each);
    // it stays NULL on failure.
    virtual void LoadImages(DecodeSource *source, CImgInfo *info, CImgLayer ***layers, int percent);
    // Every layer, cut to crop (when given) and scaled so that the whole
    // image would be size (when given).
    virtual void LoadImages(DecodeSource *source, CImgInfo *info, CImgLayer ***layers, CSize *size, CRect *crop);
    // 46002 (30001, 104, 1, 0) for a NULL or empty path, or NULL info or layers.
    virtual void LoadImages(const WCHAR *path, CImgInfo *info, CImgLayer ***layers, CSize *size, CRect *crop);

    // *out = a new file source opened on path (the caller deletes it); on
    // failure *out is NULL and the open's error passes on.
    static void CreateFileDataSource(const WCHAR *path, DecodeSource **out);
    // The file-type code of the source's first bytes (0 for none, a NULL or
    // an empty source). The position is kept; it never raises.
    static int GetFileType(DecodeSource *source);

protected:
    // Virtual slots 10 to 13: the format decoder's steps, in this order.
    // Opens the image on the source, reads its headers, fills info (when not NULL).
    virtual void StartDecode(DecodeSource *source, IMGINFO *info) = 0;
    // Fills fields 1 to 8 of layer for layer index.
    virtual void LayerInfo(DecodeSource *source, IMGLAYER *layer, int index) = 0;
    // Decodes layer index into the buffers of fields 9 to 14, nearest
    // neighbour; fast allows a quicker, rougher decode. Returns at once when
    // there is nothing to write.
    virtual void DoDecode(DecodeSource *source, IMGLAYER *layer, int index, int fast) = 0;
    // Releases what StartDecode made; never raises.
    virtual void EndDecode() = 0;

private:
    friend class CImgDecoder2;

    void AssignImgInfo(CImgInfo *imgInfo, IMGINFO *info);
    void AssignImgLayer(CImgLayer *layerObject, IMGLAYER *layer);
    void AssignImgLayer2(CImgLayer *layerObject, IMGLAYER *layer);
    void AssignImgLayerDecodeInfo(IMGLAYER *layer, CRect *rect, CImgData *image);

    // The two source forms of LoadImages; place is their error place (146
    // for percent, 144 for size).
    void LoadLayers(DecodeSource *source, CImgInfo *info, CImgLayer ***layers, DWORD place, int percent,
                    CSize *size, CRect *crop);
    // Positions the source at the file's EXIF thumbnail, when it has one.
    static void SeekToThumbnail(DecodeSource *source);
};
