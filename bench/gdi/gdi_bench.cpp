// Drawing at the sizes the camera program uses: full-screen blits into the
// frame buffer, the preview's stretches, an on-screen item's transparent blit
// and a line of text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "handset/gdi.h"
#include "handset/test/gdi.h"

namespace {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

// A 240 x 320 RGB565 screen that GetDC(NULL) draws into.
class Screen {
public:
    // The test screen must be set before GetDC(nullptr), which then yields a DC that draws into
    // pixels_. The stride is in bytes: 240 pixels of two bytes make 480.
    Screen() : pixels_(kScreenWidth * kScreenHeight, 0)
    {
        handset::test::TestTarget target;
        target.pixels = pixels_.data();
        target.width = kScreenWidth;
        target.height = kScreenHeight;
        target.stride = kScreenWidth * 2;
        handset::test::SetTestScreen(&target);
        dc_ = GetDC(nullptr);
    }
    ~Screen()
    {
        // The DC is released first and the screen withdrawn next, while pixels_ still exists;
        // members are destroyed only after this body.
        ReleaseDC(nullptr, dc_);
        handset::test::SetTestScreen(nullptr);
    }
    HDC dc() const { return dc_; }

private:
    std::vector<std::uint16_t> pixels_;
    HDC dc_ = nullptr;
};

// A DIB section in a memory DC, filled with a pattern.
class Picture {
public:
    Picture(int width, int height, int bits)
    {
        // BITMAPINFO itself has room for one colour entry, but BI_BITFIELDS needs three masks
        // directly behind the header.
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info{};
        info.header.biSize = sizeof info.header;
        info.header.biWidth = width;
        // A negative height makes the rows run from top to bottom in memory.
        info.header.biHeight = -height;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(bits);
        // Plain BI_RGB at 16 bits would mean 5-5-5, so the 5-6-5 layout has to be spelled out
        // through the masks. At 24 bits they are not used.
        info.header.biCompression = bits == 16 ? BI_BITFIELDS : BI_RGB;
        info.masks[0] = 0xF800;
        info.masks[1] = 0x07E0;
        info.masks[2] = 0x001F;
        void *bits_ = nullptr;
        bitmap_ = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits_, nullptr, 0);
        auto *bytes = static_cast<BYTE *>(bits_);
        // Rows are padded to a multiple of four bytes: 176 pixels at 24 bits are 4,224 bits, or
        // 132 double words, which gives 528 bytes.
        int stride = ((width * bits + 31) / 32) * 4;
        // i * 7 alone would repeat every 256 bytes; the i >> 8 term shifts each such run by one.
        for (int i = 0; i < stride * height; ++i) bytes[i] = static_cast<BYTE>(i * 7 + (i >> 8));
        dc_ = CreateCompatibleDC(nullptr);
        // The previous bitmap is kept because the destructor must select it back before the DC and
        // this bitmap can be deleted.
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Picture()
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC dc() const { return dc_; }

private:
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

void BM_BitBlt565ToScreen(benchmark::State &state)
{
    Screen screen;
    Picture source(kScreenWidth, kScreenHeight, 16);
    for (auto _ : state) BitBlt(screen.dc(), 0, 0, kScreenWidth, kScreenHeight, source.dc(), 0, 0, SRCCOPY);
}
BENCHMARK(BM_BitBlt565ToScreen);

// Same area as BM_BitBlt565ToScreen, but each 24-bit pixel must be reduced to 5-6-5 on its way to
// the screen.
void BM_BitBlt24ToScreen(benchmark::State &state)
{
    Screen screen;
    Picture source(kScreenWidth, kScreenHeight, 24);
    for (auto _ : state) BitBlt(screen.dc(), 0, 0, kScreenWidth, kScreenHeight, source.dc(), 0, 0, SRCCOPY);
}
BENCHMARK(BM_BitBlt24ToScreen);

void BM_StretchPreview(benchmark::State &state)
{
    Screen screen;
    Picture source(176, 144, 24);
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    for (auto _ : state) StretchBlt(screen.dc(), 0, 0, width, height, source.dc(), 0, 0, 176, 144, SRCCOPY);
}
// The first size nearly keeps the picture's shape (144 * 240 / 176 is about 196), the second
// stretches it to the full screen.
BENCHMARK(BM_StretchPreview)->Args({240, 198})->Args({kScreenWidth, kScreenHeight});

void BM_TransparentItem(benchmark::State &state)
{
    Screen screen;
    Picture source(176, 36, 24);
    // Neighbouring bytes of the pattern differ by 7 or 8, so no pixel has three equal components
    // and none matches the grey key: all 2,400 pixels are compared and drawn.
    for (auto _ : state) TransparentImage(screen.dc(), 6, 1, 160, 15, source.dc(), 0, 0, 160, 15, RGB(176, 176, 176));
}
BENCHMARK(BM_TransparentItem);

LOGFONTW OsdFont()
{
    LOGFONTW lf{};
    // A negative height asks for the height of the characters, not of the whole line cell.
    lf.lfHeight = -13;
    lf.lfWeight = 800;
    lf.lfQuality = ANTIALIASED_QUALITY;
    const char16_t face[] = u"Nina";
    // The loop stops before the terminator; the zeroed structure supplies it.
    for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
    return lf;
}

void BM_DrawText20(benchmark::State &state)
{
    Picture target(176, 36, 24);
    LOGFONTW lf = OsdFont();
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(target.dc(), font);
    SetBkMode(target.dc(), TRANSPARENT);
    for (auto _ : state) {
        RECT r{0, 0, 176, 15};
        // The text is exactly 20 characters long, so the explicit count includes the exclamation
        // mark.
        DrawTextW(target.dc(), u"Remaining: 00:12:34!", 20, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
    // A font must not be selected in a DC when it is deleted, so the old one goes back first.
    SelectObject(target.dc(), old);
    DeleteObject(font);
}
BENCHMARK(BM_DrawText20);

// A font made and deleted per paint, as the progress bar does.
void BM_FontPerPaint(benchmark::State &state)
{
    LOGFONTW lf = OsdFont();
    for (auto _ : state) {
        HFONT font = CreateFontIndirectW(&lf);
        benchmark::DoNotOptimize(font);
        DeleteObject(font);
    }
}
BENCHMARK(BM_FontPerPaint);

} // namespace

BENCHMARK_MAIN();
