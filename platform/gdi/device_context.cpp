/*
 * Creates device contexts, stores their drawing state and opens the surface that a drawing call
 * works on. MakeDc fills in the stock objects, GetDC and CreateCompatibleDC register the result
 * under a handle, and later calls find it again through DcGuard. The viewport and clip calls
 * change DcState and touch no pixels; a Canvas reads that state when it opens and turns it into an
 * offset, a clip and a colour table. Whether a DC has a target decides which way it opens: through
 * its bitmap, or through the target's current view under the screen lock.
 */
#include "device_context.h"

#include "fail_hooks.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "stock_objects.h"
#include "target_registry.h"

namespace handset::gdi {

std::shared_ptr<Dc> MakeDc(std::shared_ptr<DcTarget> target, HWND window)
{
    const StockObjects &stock = Stock();
    auto dc = std::make_shared<Dc>();
    dc->target = std::move(target);
    dc->window = window;
    DcState &s = dc->state;
    // IsMemory looks at the target, so the target has to be stored before this test. A target DC
    // keeps a null bitmap, as its surface comes from View at each opening.
    if (dc->IsMemory()) {
        s.bitmapHandle = stock.defaultBitmap;
        s.bitmap = stock.defaultBitmapObject;
    }
    s.penHandle = stock.handles[BLACK_PEN];
    s.pen = stock.blackPen;
    s.brushHandle = stock.handles[WHITE_BRUSH];
    s.brush = stock.whiteBrush;
    s.fontHandle = stock.handles[SYSTEM_FONT];
    s.font = stock.systemFont;
    s.paletteHandle = stock.handles[DEFAULT_PALETTE];
    s.palette = stock.defaultPalette;
    return dc;
}

std::shared_ptr<Dc> FindDc(HDC handle)
{
    std::shared_ptr<Dc> dc = FindAs<Dc>(handle);
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

ColourTable ColoursFor(const Bitmap &bitmap, const DcState &state)
{
    // A bitmap with its own colours ignores the DC. One that holds palette indices takes the
    // palette selected at the moment, so the same pixels can show different colours through two
    // DCs.
    if (!bitmap.paletteIndices) return bitmap.colours;
    return state.palette ? state.palette->Colours() : Stock().defaultPalette->Colours();
}

std::optional<RECT> MemoryBounds(const Dc &dc)
{
    if (!dc.IsMemory() || !dc.state.bitmap) return std::nullopt;
    const Surface &s = dc.state.bitmap->Pixels();
    return RECT{0, 0, s.width, s.height};
}

void Canvas::UseTable(const Bitmap &bitmap, const DcState *state)
{
    if (surface.format != PixelFormat::Indexed8) return;
    if (state) {
        table = ColoursFor(bitmap, *state);
    } else {
        table = bitmap.paletteIndices ? Stock().defaultPalette->Colours() : bitmap.colours;
    }
    // The matcher and the pixel context point at this canvas's own table, so the table is filled
    // first. These inner pointers are also why a Canvas must not be copied.
    matcher_.emplace(&table);
    pixels.table = &table;
    pixels.matcher = &*matcher_;
}

bool Canvas::Open(const Dc &dc)
{
    if (!dc.IsMemory()) return OpenTarget(dc, false);
    const Bitmap &bitmap = *dc.state.bitmap;
    if (bitmap.placeholder) return false;
    surface = bitmap.Pixels();
    UseTable(bitmap, &dc.state);
    offset = dc.state.viewport;
    clip = dc.state.clip ? *dc.state.clip : Region::Everything();
    // The DC's clip may reach beyond the bitmap, and without one it is Everything. This cut is
    // what keeps drawing inside the pixel memory.
    clip.Intersect(RECT{0, 0, surface.width, surface.height});
    return true;
}

bool Canvas::OpenSource(const Dc &dc)
{
    if (!dc.IsMemory()) return OpenTarget(dc, true);
    const Bitmap &bitmap = *dc.state.bitmap;
    if (bitmap.placeholder) return false;
    surface = bitmap.Pixels();
    UseTable(bitmap, &dc.state);
    offset = dc.state.viewport;
    // The DC's clip limits drawing and not reading, so it is left out here; the viewport still
    // shifts source coordinates.
    clip = Region(RECT{0, 0, surface.width, surface.height});
    return true;
}

bool Canvas::OpenBitmap(const Bitmap &bitmap)
{
    if (bitmap.placeholder) return false;
    surface = bitmap.Pixels();
    // There is no DC here, so the offset stays zero and a bitmap with palette indices falls back
    // to the default palette.
    UseTable(bitmap, nullptr);
    clip = Region(RECT{0, 0, surface.width, surface.height});
    return true;
}

bool Canvas::OpenTarget(const Dc &dc, bool forReading)
{
    // Taken before View and held until the canvas is destroyed, so the view is read and drawn on
    // under one lock. The mutex is recursive because the caller's DcGuard may already hold it on
    // this thread.
    lock_ = std::unique_lock(ScreenMutex());
    TargetView view;
    if (!dc.target->View(view) || !view.surface.top) return false;
    surface = view.surface;
    frameBuffer = view.frameBuffer;
    offset = POINT{dc.state.viewport.x + view.origin.x, dc.state.viewport.y + view.origin.y};
    RECT bounds{0, 0, surface.width, surface.height};
    if (forReading) {
        clip = Region(bounds);
    } else {
        clip = Region::FromDisjoint(std::move(view.visible));
        if (dc.state.clip) {
            Region own = *dc.state.clip;
            // The stored clip already includes the viewport, so it moves by the view's origin
            // alone. With viewport 5 and origin 20, logical 3 lands on 28, and its device
            // coordinate 8 in the clip lands there too.
            own.Offset(view.origin.x, view.origin.y);
            clip.Intersect(own);
        }
        clip.Intersect(bounds);
    }
    if (surface.format == PixelFormat::Indexed8) {
        table = dc.state.palette ? dc.state.palette->Colours() : Stock().defaultPalette->Colours();
        matcher_.emplace(&table);
        pixels.table = &table;
        pixels.matcher = &*matcher_;
    }
    return true;
}

HDC CreateTargetDc(std::shared_ptr<DcTarget> target, HWND window)
{
    // MakeDc would turn a null target into a memory DC, so it is stopped here.
    if (!target) return nullptr;
    return static_cast<HDC>(AddObject(MakeDc(std::move(target), window)));
}

bool DeleteTargetDc(HDC handle)
{
    std::shared_ptr<Dc> dc = FindAs<Dc>(handle);
    if (!dc || dc->IsMemory()) return false;
    return RemoveObject(handle);
}

} // namespace handset::gdi

using namespace handset::gdi;

// A window's DC through the window system (or a test target); NULL: the screen.
HDC GetDC(HWND window)
{
    std::shared_ptr<DcTarget> target = window ? WindowTarget(window) : ScreenTarget();
    if (!target) {
        SetLastError(window ? ERROR_INVALID_WINDOW_HANDLE : ERROR_NOT_READY);
        if (!window) handset::DebugLog("GetDC: no screen to draw on");
        return nullptr;
    }
    return CreateTargetDc(std::move(target), window);
}

// DCs from GetDC: 1; anything else: 0.
int ReleaseDC(HWND window, HDC dc)
{
    std::shared_ptr<Dc> context = FindAs<Dc>(dc);
    // The window must be the one given to GetDC, so a screen DC is released with NULL.
    if (!context || context->IsMemory() || context->window != window) return 0;
    return RemoveObject(dc) ? 1 : 0;
}

// The argument may be NULL or any DC: memory DCs are all alike here.
HDC CreateCompatibleDC(HDC dc)
{
    if (dc && !FindDc(dc)) return nullptr;
    // Asked after the handle check, so a call with a bad handle doesn't use up a pending failure.
    if (ConsumeFailure(handset::test::GdiCall::CreateCompatibleDC)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HDC>(AddObject(MakeDc(nullptr, nullptr)));
}

// Memory DCs; what is selected into it stays alive while its handle does.
BOOL DeleteDC(HDC dc)
{
    DcGuard context(dc);
    if (!context) return FALSE;
    if (!context->IsMemory()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return RemoveObject(dc) ? TRUE : FALSE;
}

int SaveDC(HDC dc)
{
    DcGuard context(dc);
    if (!context) return 0;
    // The copy shares ownership of the selected objects, so they outlive their handles while the
    // level is kept. Levels count from 1.
    context->saved.push_back(context->state);
    return static_cast<int>(context->saved.size());
}

// A level SaveDC returned, or -n for the n-th latest.
BOOL RestoreDC(HDC dc, int savedDc)
{
    DcGuard context(dc);
    if (!context) return FALSE;
    int size = static_cast<int>(context->saved.size());
    // With three saved levels, -1 gives 3 + 1 - 1 = 3, the latest, and -3 gives 1.
    int level = savedDc < 0 ? size + 1 + savedDc : savedDc;
    if (savedDc == 0 || level < 1 || level > size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    context->state = context->saved[static_cast<std::size_t>(level - 1)];
    // The restored level goes together with those saved after it: restoring level 2 of 3 leaves
    // one. The state is copied out first because this destroys it.
    context->saved.resize(static_cast<std::size_t>(level - 1));
    return TRUE;
}

// Every call moves the origin (it is not a one-time setting).
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    DcGuard context(dc);
    if (!context) return FALSE;
    if (previous) *previous = context->state.viewport;
    context->state.viewport = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin)
{
    DcGuard context(dc);
    if (!context || !origin) return FALSE;
    *origin = context->state.viewport;
    return TRUE;
}

namespace {

RECT DeviceRect(const Dc &dc, int left, int top, int right, int bottom)
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The viewport is added now and the result stored in device coordinates, so moving the origin
    // later doesn't move the clip.
    const POINT &v = dc.state.viewport;
    return RECT{left + v.x, top + v.y, right + v.x, bottom + v.y};
}

int ClipKind(const Dc &dc)
{
    // Works on a copy: the bitmap's bounds affect the kind reported, while the stored clip stays
    // uncut. The clip must be set, which both callers see to.
    Region region = *dc.state.clip;
    if (std::optional<RECT> bounds = MemoryBounds(dc)) region.Intersect(*bounds);
    return region.Kind();
}

} // namespace

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    DcGuard context(dc);
    if (!context) return RGN_ERROR;
    // No clip means no limit, so the cut starts from Everything; an empty region would leave
    // nothing to draw in.
    if (!context->state.clip) context->state.clip = Region::Everything();
    context->state.clip->Subtract(DeviceRect(*context, left, top, right, bottom));
    return ClipKind(*context);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    DcGuard context(dc);
    if (!context) return RGN_ERROR;
    if (!context->state.clip) context->state.clip = Region::Everything();
    // Repeated calls can only narrow the clip: 0 to 10 followed by 5 to 20 leaves 5 to 10.
    context->state.clip->Intersect(DeviceRect(*context, left, top, right, bottom));
    return ClipKind(*context);
}

// HORZRES/VERTRES the screen's size (the DC's surface without a screen),
// BITSPIXEL 16, PLANES 1, LOGPIXELSX/LOGPIXELSY 96.
int GetDeviceCaps(HDC dc, int index)
{
    DcGuard context(dc);
    if (!context) return 0;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 16;
    case PLANES: return 1;
    case HORZRES:
    case VERTRES: {
        TargetView view;
        int width = 0, height = 0;
        if (ScreenView(view)) {
            width = view.surface.width;
            height = view.surface.height;
        } else {
            Canvas canvas;
            // If this fails too, as with the placeholder bitmap, the size stays 0.
            if (canvas.OpenSource(*context)) {
                width = canvas.surface.width;
                height = canvas.surface.height;
            }
        }
        return index == HORZRES ? width : height;
    }
    default: break;
    }
    HANDSET_UNSUPPORTED("GetDeviceCaps", "index", ERROR_INVALID_PARAMETER, 0);
}
