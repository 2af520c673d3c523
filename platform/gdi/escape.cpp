// The display escapes that hand a program its frame buffer for direct drawing.
#include <cstring>

#include "device_context.h"
#include "fail_hooks.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/gdi.h"
#include "handset/kernel.h"
#include "target_registry.h"

using namespace handset::gdi;

namespace {

// The frame buffer behind a window or screen DC, else the screen's.
bool FrameBuffer(const Dc &dc, Surface &surface)
{
    TargetView view;
    bool found;
    if (!dc.IsMemory()) {
        std::lock_guard lock(ScreenMutex());
        found = dc.target->View(view);
    } else {
        found = ScreenView(view);
    }
    if (!found || !view.frameBuffer || view.surface.format != PixelFormat::Rgb565 || view.surface.pitch <= 0) return false;
    surface = view.surface;
    return true;
}

} // namespace

// GETRAWFRAMEBUFFER and GETGXINFO (their 32-bit or native output sizes) on the
// RGB565 frame buffer: 1. Other escapes: 0.
int ExtEscape(HDC dc, int escape, int /*inputSize*/, LPCSTR /*input*/, int outputSize, LPSTR output)
{
    DcGuard context(dc);
    if (!context) return -1;
    if (escape != GETRAWFRAMEBUFFER && escape != GETGXINFO) return 0;
    if (EscapeRefused(escape)) return 0;

    if (escape == GETRAWFRAMEBUFFER) {
        if (!output || (outputSize != RAW_FRAME_BUFFER_INFO_SIZE32 && outputSize != static_cast<int>(sizeof(RawFrameBufferInfo))))
            HANDSET_UNSUPPORTED("ExtEscape", "GETRAWFRAMEBUFFER output size", ERROR_INVALID_PARAMETER, -1);
        Surface fb;
        if (!FrameBuffer(*context, fb)) return 0;
        RawFrameBufferInfo info{};
        info.wFormat = FORMAT_565;
        info.wBPP = 16;
        info.pFramePointer = fb.top;
        info.cxStride = 2;
        info.cyStride = static_cast<int>(fb.pitch);
        info.cxPixels = fb.width;
        info.cyPixels = fb.height;
        // A 32-bit size names the caller's own record, which is the native one here.
        std::memcpy(output, &info, sizeof info);
        return 1;
    }

    if (!output || (outputSize != GX_DEVICE_INFO_SIZE32 && outputSize != static_cast<int>(sizeof(GXDeviceInfo))))
        HANDSET_UNSUPPORTED("ExtEscape", "GETGXINFO output size", ERROR_INVALID_PARAMETER, -1);
    Surface fb;
    if (!FrameBuffer(*context, fb)) return 0;
    GXDeviceInfo info{};
    std::memcpy(&info.idVersion, output, sizeof info.idVersion);   // the caller's version stays
    info.pvFrameBuffer = fb.top;
    info.cbStride = static_cast<DWORD>(fb.pitch);
    info.cxWidth = static_cast<DWORD>(fb.width);
    info.cyHeight = static_cast<DWORD>(fb.height);
    info.cBPP = 16;
    info.ffFormat = kfDirect565;
    std::memcpy(output, &info, sizeof info);
    return 1;
}
