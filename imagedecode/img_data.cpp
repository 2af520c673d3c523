/*
 * Allocates and releases the pixel, mask and palette storage of one picture. Create frees what the
 * object held, then stores each new piece in its member as soon as it exists, so that Free can
 * undo a half-built picture. Free goes by those members and ends in Reset, which by itself only
 * forgets them.
 */
#include "imagedecode/img_data.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "foundation/allocation.h"
#include "foundation/try_chain.h"
#include "handset/gdi.h"

namespace {

// A top-down section of rowPixels x height at bitsPerPixel, zero-filled by
// the platform. No colour table follows the header: 8-bit pictures use
// palette-index colours, 24-bit ones need none.
HBITMAP MakeSection(std::int64_t rowPixels, int height, int bitsPerPixel, void **bits)
{
    *bits = nullptr;
    // Padding can push a width past LONG: 2147483645 gains 3 pixels and becomes 2147483648, which
    // is refused here instead of being cut by the cast below.
    if (rowPixels > std::numeric_limits<LONG>::max())
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(rowPixels);
    // A negative height makes the section top-down, so bits points at the top row.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    UINT usage = bitsPerPixel == 24 ? DIB_RGB_COLORS : DIB_PAL_COLORS;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, usage, bits, nullptr, 0);
    if (!bitmap)
        *bits = nullptr;
    return bitmap;
}

} // namespace

CImgData::~CImgData() { Free(); }

void CImgData::Reset() noexcept
{
    m_size = CSize(0, 0);
    m_padding = 0;
    m_bytesPerPixel = 0;
    m_bitmap = nullptr;
    m_bits = nullptr;
    m_maskBitmap = nullptr;
    m_maskBits = nullptr;
    m_transparent = -1;
    m_ownsPalette = TRUE;
    m_palette = nullptr;
}

void CImgData::Free() noexcept
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_maskBitmap)
        DeleteObject(m_maskBitmap);
    // A palette block that is not owned is only forgotten, by Reset.
    if (m_ownsPalette && m_palette)
        ModuleFree(m_palette);
    Reset();
}

void CImgData::Create(int width, int height, int bytesPerPixel, BOOL withMask)
{
    Free();
    m_bytesPerPixel = static_cast<BYTE>(bytesPerPixel);
    if (width <= 0 || height <= 0)
        return;   // the empty picture keeps the size 0x0
    m_size = CSize(width, height);
    // Width 5 gives 3 and width 8 gives 0; the outer remainder turns the 4 of an exact multiple
    // into 0.
    m_padding = (4 - width % 4) % 4;
    const std::int64_t rowPixels = std::int64_t{width} + m_padding;

    void *bits = nullptr;
    m_bitmap = MakeSection(rowPixels, height, 8 * bytesPerPixel, &bits);
    m_bits = static_cast<BYTE *>(bits);
    // Size and padding are already set, so Free must run before the raise to leave the picture
    // empty.
    if (!m_bitmap) {
        Free();
        RaiseOutOfMemory();
    }
    if (withMask) {
        m_maskBitmap = MakeSection(rowPixels, height, 8, &bits);
        m_maskBits = static_cast<BYTE *>(bits);
        if (!m_maskBitmap) {
            Free();
            RaiseOutOfMemory();
        }
    }
    if (bytesPerPixel == 1) {
        m_ownsPalette = TRUE;
        YX_TRY {
            m_palette = static_cast<PALETTEBLOCK *>(ModuleAllocate(sizeof(PALETTEBLOCK)));
        } YX_CATCH(e) {
            // The bitmaps made above are released before the exception goes on.
            Free();
            ThrowException(nullptr);
        } YX_END_TRY
        std::memset(m_palette, 0, sizeof(PALETTEBLOCK));
        m_palette->version = PALETTEBLOCK::kVersion;
        m_palette->count = PALETTEBLOCK::kEntries;
    }
}
