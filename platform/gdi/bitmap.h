// Bitmaps: DIB sections (8, 16 or 24 bits, either row order) and the RGB565
// bitmaps CreateCompatibleBitmap makes. The pixels are the layer's own
// zero-filled memory, which the object frees.
#pragma once

#include <cstdlib>
#include <memory>

#include "gdi_object.h"
#include "gdi_surface.h"
#include "handset/gdi.h"
#include "pixels.h"

namespace handset::gdi {

class Bitmap : public GdiObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Bitmap;
    Bitmap() : GdiObject(kKind) {}
    ~Bitmap() override { std::free(memory_); }

    // Zero-filled rows of `stride` bytes; false when the memory is not there.
    bool Allocate(int width, int height, int bitsPerPixel, std::size_t stride, bool topDown, PixelFormat format);

    const Surface &Pixels() const { return surface_; }
    BYTE *Memory() const { return memory_; }
    std::size_t Stride() const { return stride_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    bool TopDown() const { return topDown_; }

    // DIB sections keep their header; compatible bitmaps have none.
    bool dibSection = false;
    BITMAPINFOHEADER header{};
    DWORD masks[3] = {0, 0, 0};
    // 8-bit: DIB_PAL_COLORS sections take their colours from the DC's
    // palette, the others from their own table.
    bool paletteIndices = false;
    ColourTable colours;
    // The 1x1 bitmap of a fresh memory DC: nothing is drawn into or read from it.
    bool placeholder = false;

private:
    BYTE *memory_ = nullptr;
    Surface surface_;
    std::size_t stride_ = 0;
    int bitsPerPixel_ = 0;
    bool topDown_ = true;
};

std::shared_ptr<Bitmap> FindBitmap(HGDIOBJ handle);

} // namespace handset::gdi
