// The bitmap the on-screen display is painted into, with its memory DC.
#include "camera/app/camera_app.h"

namespace {

constexpr int kOsdWidth = 176;
constexpr int kOsdHeight = 36;

} // namespace

// Can be called again, since the old bitmap and DC go first. The members are set only once both
// new objects exist, so after a failure they are all null.
BOOL CCameraApp::CreateOsdBitmap()
{
    FreeOsdBitmap();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kOsdWidth;
    info.bmiHeader.biHeight = -kOsdHeight;   // top-down
    info.bmiHeader.biPlanes = 1;
    // A row takes 176 * 3 = 528 bytes, already a multiple of 4, so the rows carry no padding.
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return FALSE;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        DeleteObject(bitmap);
        return FALSE;
    }
    osdBitmap = bitmap;
    osdBits = bits;
    osdDc = dc;
    osdDcOldBitmap = SelectObject(dc, bitmap);
    return TRUE;
}

void CCameraApp::FreeOsdBitmap()
{
    if (osdDc != nullptr) {
        // A bitmap cannot be deleted while selected into a DC, hence the order: old bitmap back,
        // DC, then ours. The bits go with it.
        SelectObject(osdDc, osdDcOldBitmap);
        DeleteDC(osdDc);
        osdDc = nullptr;
        osdDcOldBitmap = nullptr;
    }
    if (osdBitmap != nullptr) {
        DeleteObject(osdBitmap);
        osdBitmap = nullptr;
        osdBits = nullptr;
    }
}
