// Device contexts. A memory DC draws into its selected bitmap; a target DC
// (window or screen) into what its DcTarget shows at the time of each call,
// under the screen lock. Canvas is one drawing call's hold on a DC: the
// surface, the mapping from logical to surface coordinates and the clip.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "bitmap.h"
#include "platform/internal/region.h"
#include "font.h"
#include "gdi_object.h"
#include "gdi_surface.h"
#include "palette.h"
#include "pen_brush.h"
#include "pixels.h"

namespace handset::gdi {

// The calls outside the namespace reach the shared region through it.
using handset::IntersectRects;
using handset::RectEmpty;
using handset::Region;

// What SaveDC keeps.
struct DcState {
    HGDIOBJ bitmapHandle = nullptr;
    std::shared_ptr<Bitmap> bitmap;   // memory DCs
    HGDIOBJ penHandle = nullptr;
    std::shared_ptr<Pen> pen;
    HGDIOBJ brushHandle = nullptr;
    std::shared_ptr<Brush> brush;
    HGDIOBJ fontHandle = nullptr;
    std::shared_ptr<Font> font;
    HGDIOBJ paletteHandle = nullptr;
    std::shared_ptr<Palette> palette;
    int backgroundMode = OPAQUE;
    COLORREF backgroundColour = 0xFFFFFF;
    COLORREF textColour = 0;
    POINT viewport{};
    std::optional<Region> clip;   // device coordinates; none: no clip
    POINT position{};
};

class Dc : public GdiObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Dc;
    Dc() : GdiObject(kKind) {}

    bool IsMemory() const { return !target; }

    std::shared_ptr<DcTarget> target;   // null for memory DCs
    HWND window = nullptr;
    DcState state;
    std::vector<DcState> saved;
};

// A DC with the default state (stock pen, brush, font, palette; for a memory
// DC the placeholder bitmap).
std::shared_ptr<Dc> MakeDc(std::shared_ptr<DcTarget> target, HWND window);

// The DC behind a handle; null with ERROR_INVALID_HANDLE.
std::shared_ptr<Dc> FindDc(HDC handle);

// A DC for one call: window and screen DCs hold the screen lock meanwhile, so
// a DC is safe to use from the camera worker while the interface thread draws.
class DcGuard {
public:
    explicit DcGuard(HDC handle) : dc_(FindDc(handle))
    {
        if (dc_ && !dc_->IsMemory()) lock_ = std::unique_lock(ScreenMutex());
    }
    explicit operator bool() const { return dc_ != nullptr; }
    Dc *operator->() const { return dc_.get(); }
    Dc &operator*() const { return *dc_; }

private:
    std::shared_ptr<Dc> dc_;
    std::unique_lock<std::recursive_mutex> lock_;
};

// The colours of an 8-bit bitmap drawn from this DC's state.
ColourTable ColoursFor(const Bitmap &bitmap, const DcState &state);

class Canvas {
public:
    Canvas() = default;
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    // False when there is nothing to draw into (placeholder bitmap, a gone
    // window); drawing calls then succeed without drawing.
    bool Open(const Dc &dc);
    // For reading: the clip is the whole surface.
    bool OpenSource(const Dc &dc);
    bool OpenBitmap(const Bitmap &bitmap);

    Surface surface;
    ColourTable table;
    PixelContext pixels;
    POINT offset{};   // logical + offset = surface coordinates
    Region clip;  // surface coordinates, inside the surface
    bool frameBuffer = false;

    // Clamped far outside any surface, so no caller's coordinate overflows.
    static LONG Clamp(long long v) { return static_cast<LONG>(std::clamp(v, -(1ll << 29), 1ll << 29)); }
    RECT ToSurface(const RECT &logical) const
    {
        return RECT{Clamp(0ll + logical.left + offset.x), Clamp(0ll + logical.top + offset.y),
                    Clamp(0ll + logical.right + offset.x), Clamp(0ll + logical.bottom + offset.y)};
    }

private:
    bool OpenTarget(const Dc &dc, bool forReading);
    void UseTable(const Bitmap &bitmap, const DcState *state);

    std::unique_lock<std::recursive_mutex> lock_;
    std::optional<IndexMatcher> matcher_;
};

// The bounds a memory DC's clip calls work in (its bitmap), or none for
// target DCs.
std::optional<RECT> MemoryBounds(const Dc &dc);

} // namespace handset::gdi
