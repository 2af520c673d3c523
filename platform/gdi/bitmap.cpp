/*
 * Creates the bitmaps that drawing works on and finds them again by handle. Both creation calls
 * take the same path: check the arguments, compute the size in 64 bits, fill in a Bitmap, allocate
 * its zeroed rows and only then register it for a handle. A failure before that last step leaves
 * nothing registered, and the shared pointer frees the object. Either row order in memory is
 * described by a surface whose first row is the top of the picture, so users of the surface need
 * not know the order.
 */
#include "bitmap.h"

#include <cstdint>

#include "device_context.h"
#include "fail_hooks.h"
#include "gdi_surface.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"

namespace handset::gdi {
namespace {

// The most a bitmap may take: decoded sizes come from files.
constexpr std::uint64_t kMaxBitmapBytes = 256ull << 20;

// Row stride and total size in 64 bits; false when over the limit.
bool SizeBitmap(std::int64_t width, std::int64_t height, int bitsPerPixel, std::size_t &stride, std::size_t &total)
{
    // Rows are rounded up to whole 4-byte units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32
    // is 3 units, so 12 bytes.
    std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32) * 4;
    // This cannot wrap for 32-bit dimensions: at most 3 * 2^31 bytes a row times 2^31 rows stays
    // below 2^64.
    std::uint64_t bytes = rowBytes * static_cast<std::uint64_t>(height);
    if (rowBytes > kMaxBitmapBytes || bytes > kMaxBitmapBytes) return false;
    stride = static_cast<std::size_t>(rowBytes);
    total = static_cast<std::size_t>(bytes);
    return true;
}

} // namespace

// Expects a height of at least 1 and a stride already passed by SizeBitmap, as the product is not
// checked again. Call it once per object, since memory_ is replaced without freeing an earlier
// block. On failure the fields keep their initial values.
bool Bitmap::Allocate(int width, int height, int bitsPerPixel, std::size_t stride, bool topDown, PixelFormat format)
{
    std::size_t bytes = stride * static_cast<std::size_t>(height);
    // calloc may return null for zero bytes; asking for at least one keeps null as the sign of
    // failure.
    memory_ = static_cast<BYTE *>(std::calloc(bytes ? bytes : 1, 1));
    if (!memory_) return false;
    stride_ = stride;
    bitsPerPixel_ = bitsPerPixel;
    topDown_ = topDown;
    surface_.width = width;
    surface_.height = height;
    surface_.format = format;
    if (topDown) {
        surface_.top = memory_;
        surface_.pitch = static_cast<std::ptrdiff_t>(stride);
    } else {
        // Bottom-up rows start with the lowest one. With 3 rows of 12 bytes, top is at byte 24 and
        // the pitch is -12, so the third row down is at byte 0.
        surface_.top = memory_ + stride * static_cast<std::size_t>(height - 1);
        surface_.pitch = -static_cast<std::ptrdiff_t>(stride);
    }
    return true;
}

std::shared_ptr<Bitmap> FindBitmap(HGDIOBJ handle) { return FindAs<Bitmap>(handle); }

// Copies only the description of the pixels. The bitmap reference is dropped on return, so the
// surface is usable only while something else keeps the bitmap alive.
bool GetBitmapSurface(HBITMAP handle, Surface &surface)
{
    std::shared_ptr<Bitmap> bitmap = FindBitmap(handle);
    if (!bitmap || bitmap->placeholder) return false;
    surface = bitmap->Pixels();
    return true;
}

} // namespace handset::gdi

using namespace handset::gdi;

// 40-byte header; 8, 16 or 24 bits; BI_RGB, or BI_BITFIELDS 565/555 at 16 bits;
// DIB_RGB_COLORS or DIB_PAL_COLORS; no section. Sizes in 64 bits, 256 MiB at most.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD offset)
{
    // Cleared first so that each failure below leaves the caller a null pointer.
    if (bits) *bits = nullptr;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (dc && !FindDc(dc)) return nullptr;
    if (section || offset) HANDSET_UNSUPPORTED("CreateDIBSection", "file-mapping section", ERROR_NOT_SUPPORTED, nullptr);
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        HANDSET_UNSUPPORTED("CreateDIBSection", "colour usage", ERROR_INVALID_PARAMETER, nullptr);

    // Only the header is read here: a DIB_PAL_COLORS caller may pass a bare header.
    const BITMAPINFOHEADER &h = info->bmiHeader;
    if (h.biSize != sizeof(BITMAPINFOHEADER))
        HANDSET_UNSUPPORTED("CreateDIBSection", "header size other than 40", ERROR_INVALID_PARAMETER, nullptr);
    if (h.biPlanes != 1)
        HANDSET_UNSUPPORTED("CreateDIBSection", "planes other than 1", ERROR_INVALID_PARAMETER, nullptr);
    int bpp = h.biBitCount;
    if (bpp != 8 && bpp != 16 && bpp != 24)
        HANDSET_UNSUPPORTED("CreateDIBSection", "bit count other than 8, 16, 24", ERROR_INVALID_PARAMETER, nullptr);

    // 16 bits starts as 555, the meaning of BI_RGB at that depth; only the 565 masks below change
    // it.
    PixelFormat format = bpp == 8 ? PixelFormat::Indexed8 : bpp == 24 ? PixelFormat::Bgr888 : PixelFormat::Rgb555;
    DWORD masks[3] = {0, 0, 0};
    if (h.biCompression == BI_BITFIELDS) {
        if (bpp != 16) HANDSET_UNSUPPORTED("CreateDIBSection", "BI_BITFIELDS at this depth", ERROR_INVALID_PARAMETER, nullptr);
        const auto *given = reinterpret_cast<const DWORD *>(info->bmiColors);
        for (int i = 0; i < 3; ++i) masks[i] = given[i];
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) {
            format = PixelFormat::Rgb565;
        } else if (!(masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)) {
            HANDSET_UNSUPPORTED("CreateDIBSection", "bit fields other than 565 and 555", ERROR_INVALID_PARAMETER, nullptr);
        }
    } else if (h.biCompression != BI_RGB) {
        HANDSET_UNSUPPORTED("CreateDIBSection", "compression", ERROR_INVALID_PARAMETER, nullptr);
    } else if (bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }

    std::int64_t width = h.biWidth;
    // Widened before negating, because -2147483648 has no positive 32-bit counterpart. The sign
    // only selects top-down rows and is read again at Allocate.
    std::int64_t height = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    if (width <= 0 || height == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::size_t stride = 0, total = 0;
    // The limit itself is allowed: 16384 by 8192 at 16 bits is exactly 256 MiB, and one more row
    // is refused.
    if (!SizeBitmap(width, height, bpp, stride, total) || width > INT32_MAX || height > INT32_MAX) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    auto bitmap = std::make_shared<Bitmap>();
    bitmap->dibSection = true;
    bitmap->header = h;
    bitmap->header.biSizeImage = static_cast<DWORD>(total);
    for (int i = 0; i < 3; ++i) bitmap->masks[i] = masks[i];
    if (bpp == 8) {
        if (usage == DIB_PAL_COLORS) {
            bitmap->paletteIndices = true;
        } else {
            // Zero stands for a full table of 256. Larger counts are refused before any entry is
            // read, and the caller must supply as many entries as it declares.
            DWORD used = h.biClrUsed == 0 ? 256 : h.biClrUsed;
            if (used > 256) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            bitmap->colours.count = static_cast<int>(used);
            for (DWORD i = 0; i < used; ++i) {
                const RGBQUAD &q = info->bmiColors[i];
                bitmap->colours.colours[i] = MakeColour(q.rgbRed, q.rgbGreen, q.rgbBlue);
            }
        }
    }

    // A failure requested by a test is consumed first, which skips the allocation and leaves by
    // the same exit as a real shortage.
    if (handset::gdi::ConsumeFailure(handset::test::GdiCall::CreateDIBSection) ||
        !bitmap->Allocate(static_cast<int>(width), static_cast<int>(height), bpp, stride, h.biHeight < 0, format)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // This is the lowest address, so for a bottom-up section it points at the bottom row. The
    // bitmap still owns the memory.
    if (bits) *bits = bitmap->Memory();
    return static_cast<HBITMAP>(AddObject(bitmap));
}

// RGB565 whatever the DC (no monochrome bitmaps), zero-filled.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (dc && !FindDc(dc)) return nullptr;
    // A negative height is an error here, not a row order as in CreateDIBSection.
    if (width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::size_t stride = 0, total = 0;
    if (!SizeBitmap(width, height, 16, stride, total)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->masks[0] = 0xF800;
    bitmap->masks[1] = 0x07E0;
    bitmap->masks[2] = 0x001F;
    if (!bitmap->Allocate(width, height, 16, stride, true, PixelFormat::Rgb565)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HBITMAP>(AddObject(bitmap));
}
