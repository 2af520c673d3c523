// The calls that work on any GDI object: selecting, deleting, describing.
#include <cstring>

#include "device_context.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/gdi.h"
#include "handset/kernel.h"
#include "stock_objects.h"

using namespace handset::gdi;

// Pens, brushes, fonts; bitmaps into memory DCs. Palettes go through SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    // The DC is checked before the object, so a bad DC fails whatever the object is.
    DcGuard context(dc);
    if (!context) return nullptr;
    std::shared_ptr<GdiObject> found = FindObject(object);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Each case replaces the shared pointer and the handle together. The pointer keeps the object
    // alive after its handle is deleted; the handle is what the next selection and
    // GetCurrentObject return.
    DcState &s = context->state;
    HGDIOBJ previous = nullptr;
    switch (found->Kind()) {
    case ObjectKind::Pen:
        previous = s.penHandle;
        s.pen = std::static_pointer_cast<Pen>(found);
        s.penHandle = object;
        break;
    case ObjectKind::Brush:
        previous = s.brushHandle;
        s.brush = std::static_pointer_cast<Brush>(found);
        s.brushHandle = object;
        break;
    case ObjectKind::Font:
        previous = s.fontHandle;
        s.font = std::static_pointer_cast<Font>(found);
        s.fontHandle = object;
        break;
    case ObjectKind::Bitmap:
        // Refused before anything is stored, so the DC keeps its current bitmap.
        if (!context->IsMemory()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        previous = s.bitmapHandle;
        s.bitmap = std::static_pointer_cast<Bitmap>(found);
        s.bitmapHandle = object;
        break;
    case ObjectKind::Palette:
        HANDSET_UNSUPPORTED("SelectObject", "a palette (SelectPalette takes it)", ERROR_INVALID_PARAMETER, nullptr);
    case ObjectKind::Dc:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return previous;
}

// Any object but DCs; stock objects stay. A selected object lives on in its DC.
BOOL DeleteObject(HGDIOBJ object)
{
    std::shared_ptr<GdiObject> found = FindObject(object);
    if (!found || found->Kind() == ObjectKind::Dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Must come before RemoveObject, which returns false for stock objects; here deleting one
    // counts as success although nothing happens.
    if (found->IsStock()) return TRUE;
    // The two look-ups lock the table separately, so this can still be FALSE if another thread
    // retired the handle in between.
    return RemoveObject(object) ? TRUE : FALSE;
}

// OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_PAL.
HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    DcGuard context(dc);
    if (!context) return nullptr;
    const DcState &s = context->state;
    switch (type) {
    case OBJ_PEN: return s.penHandle;
    case OBJ_BRUSH: return s.brushHandle;
    case OBJ_FONT: return s.fontHandle;
    case OBJ_PAL: return s.paletteHandle;
    // A DC that is not a memory DC reports the stock default bitmap instead of a handle from its
    // own state.
    case OBJ_BITMAP: return context->IsMemory() ? s.bitmapHandle : Stock().defaultBitmap;
    default: break;
    }
    HANDSET_UNSUPPORTED("GetCurrentObject", "object type", ERROR_INVALID_PARAMETER, nullptr);
}

namespace {

// Shared by both bitmap answers of GetObjectW, so the BITMAP inside a DIBSECTION matches the one
// returned alone.
BITMAP DescribeBitmap(const Bitmap &bitmap)
{
    BITMAP bm{};
    const Surface &s = bitmap.Pixels();
    bm.bmType = 0;
    bm.bmWidth = s.width;
    bm.bmHeight = s.height;
    bm.bmWidthBytes = static_cast<LONG>(bitmap.Stride());
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(bitmap.BitsPerPixel());
    // Only DIB sections hand out their bits.
    bm.bmBits = bitmap.dibSection ? bitmap.Memory() : nullptr;
    return bm;
}

// All or nothing: a short buffer gets no partial record, only 0 and a last error. A larger buffer
// is accepted, and the result is the record's size, not the buffer's. The size is ignored when the
// buffer is null.
int Copy(const void *record, int recordSize, int bufferSize, void *buffer)
{
    if (!buffer) return recordSize;
    if (bufferSize < recordSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, record, static_cast<std::size_t>(recordSize));
    return recordSize;
}

} // namespace

// Bitmaps: BITMAP, or DIBSECTION for a DIB section given room for one.
// Fonts: LOGFONTW. Palettes: the entry count (a WORD). NULL buffer: the size.
int GetObjectW(HGDIOBJ object, int bufferSize, LPVOID buffer)
{
    std::shared_ptr<GdiObject> found = FindObject(object);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (found->Kind()) {
    case ObjectKind::Bitmap: {
        const auto &bitmap = static_cast<const Bitmap &>(*found);
        // A DIB section answers a null buffer with the size of DIBSECTION. A buffer too small for
        // that falls through to the plain BITMAP, so a caller that passes sizeof(BITMAP) still
        // succeeds.
        if (bitmap.dibSection && (!buffer || bufferSize >= static_cast<int>(sizeof(DIBSECTION)))) {
            DIBSECTION ds{};
            ds.dsBm = DescribeBitmap(bitmap);
            ds.dsBmih = bitmap.header;
            for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = bitmap.masks[i];
            return Copy(&ds, sizeof ds, bufferSize, buffer);
        }
        BITMAP bm = DescribeBitmap(bitmap);
        return Copy(&bm, sizeof bm, bufferSize, buffer);
    }
    case ObjectKind::Font: {
        const auto &font = static_cast<const Font &>(*found);
        return Copy(&font.logFont, sizeof(LOGFONTW), bufferSize, buffer);
    }
    case ObjectKind::Palette: {
        // The record is the count itself: a palette of 20 entries stores 20 in the buffer and
        // returns 2, the size of a WORD.
        auto count = static_cast<WORD>(static_cast<const Palette &>(*found).entries.size());
        return Copy(&count, sizeof count, bufferSize, buffer);
    }
    default: break;
    }
    HANDSET_UNSUPPORTED("GetObjectW", "object kind", ERROR_INVALID_PARAMETER, 0);
}
