// Small bitmaps and DCs for the drawing tests, freed by their owners.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/gdi.h"
#include "handset/kernel.h"
#include "handset/test/gdi.h"

// Needed by EXPECT_EQ on rectangles. The edges are compared as they stand, so two empty rectangles
// with different edges are not equal.
inline bool operator==(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// GoogleTest finds this by its name and uses it to show a rectangle as (left,top)-(right,bottom)
// in failure messages.
inline void PrintTo(const RECT &r, std::ostream *out)
{
    *out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace gdi_test {

inline COLORREF Rgb(int r, int g, int b) { return RGB(r, g, b); }

// A DIB section with its pixels.
struct Dib {
    // Owned: deleted with the Dib, so it must be out of any DC by then. Declare the MemoryDc after
    // the Dib to get that order.
    HBITMAP bitmap = nullptr;
    // Memory of the DIB section itself, which goes away with the bitmap.
    BYTE *bits = nullptr;
    int width = 0;
    int height = 0;
    int bpp = 0;
    // Bytes from one stored row to the next, padding included.
    int stride = 0;
    bool topDown = true;

    Dib() = default;
    // A copy would delete the same bitmap a second time.
    Dib(const Dib &) = delete;
    Dib &operator=(const Dib &) = delete;
    ~Dib()
    {
        if (bitmap) DeleteObject(bitmap);
    }

    // Row y counted from the top of the picture.
    BYTE *Row(int y) const { return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
    // Copies the bytes instead of casting the pointer, which keeps clear of alignment and aliasing
    // rules. The caller must keep x and y inside the picture; none of the pixel accessors checks
    // them.
    std::uint16_t At16(int x, int y) const
    {
        std::uint16_t v;
        std::memcpy(&v, Row(y) + 2 * x, 2);
        return v;
    }
    void Set16(int x, int y, std::uint16_t v) const { std::memcpy(Row(y) + 2 * x, &v, 2); }
    // 24-bit pixels as COLORREF.
    COLORREF At24(int x, int y) const
    {
        const BYTE *p = Row(y) + 3 * x;
        // The bytes lie in memory as blue, green, red, while RGB takes red first.
        return RGB(p[2], p[1], p[0]);
    }
    void Set24(int x, int y, COLORREF c) const
    {
        BYTE *p = Row(y) + 3 * x;
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    }
    BYTE At8(int x, int y) const { return Row(y)[x]; }
    void Set8(int x, int y, BYTE v) const { Row(y)[x] = v; }
};

enum class Kind { Indexed8, Rgb555, Rgb565, Bgr888 };

inline int BitsOf(Kind kind)
{
    switch (kind) {
    case Kind::Indexed8: return 8;
    case Kind::Rgb555:
    case Kind::Rgb565: return 16;
    case Kind::Bgr888: return 24;
    }
    return 0;
}

// colours: the 8-bit colour table (DIB_RGB_COLORS); ignored otherwise.
inline void MakeDib(Dib &dib, Kind kind, int width, int height, bool topDown = true, UINT usage = DIB_RGB_COLORS,
                    const std::vector<COLORREF> &colours = {})
{
    // BITMAPINFO has room for a single colour entry, so a buffer for the header and 256 entries is
    // used; the three 565 masks fit in it too. Zeroing it settles the fields not set below.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto *bi = reinterpret_cast<BITMAPINFO *>(info.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = width;
    // A negative height asks for the top row first in memory.
    bi->bmiHeader.biHeight = topDown ? -height : height;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = static_cast<WORD>(BitsOf(kind));
    // Plain BI_RGB at 16 bits means 555, so 565 has to spell out its masks.
    bi->bmiHeader.biCompression = kind == Kind::Rgb565 ? BI_BITFIELDS : BI_RGB;
    if (kind == Kind::Rgb565) {
        // The masks take the place where a colour table would begin.
        auto *masks = reinterpret_cast<DWORD *>(bi->bmiColors);
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
    }
    // At most 256 colours fit the buffer. An empty list leaves the count at 0 and the table all
    // zero.
    if (kind == Kind::Indexed8 && usage == DIB_RGB_COLORS) {
        bi->bmiHeader.biClrUsed = static_cast<DWORD>(colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i) {
            bi->bmiColors[i] = RGBQUAD{GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
        }
    }
    void *bits = nullptr;
    dib.bitmap = CreateDIBSection(nullptr, bi, usage, &bits, nullptr, 0);
    // A failure returns from this function alone; the calling test carries on with bits still
    // null.
    ASSERT_NE(dib.bitmap, nullptr);
    dib.bits = static_cast<BYTE *>(bits);
    dib.width = width;
    dib.height = height;
    dib.bpp = BitsOf(kind);
    // Rows are padded to whole 32-bit units. Two pixels of 24 bits are 48 bits: (48 + 31) / 32 = 2
    // units, so 8 bytes for 6 bytes of pixels.
    dib.stride = ((width * dib.bpp + 31) / 32) * 4;
    dib.topDown = topDown;
}

// A memory DC with a bitmap selected; puts the DC's own bitmap back at the end.
class MemoryDc {
public:
    // Without a bitmap the DC keeps the one it was created with, and there is nothing to put back
    // later.
    explicit MemoryDc(HBITMAP bitmap = nullptr)
    {
        dc_ = CreateCompatibleDC(nullptr);
        if (bitmap) original_ = SelectObject(dc_, bitmap);
    }
    MemoryDc(const MemoryDc &) = delete;
    MemoryDc &operator=(const MemoryDc &) = delete;
    ~MemoryDc()
    {
        // Must come before DeleteDC, so that the caller's bitmap is free to be deleted by its own
        // owner.
        if (original_) SelectObject(dc_, original_);
        DeleteDC(dc_);
    }
    operator HDC() const { return dc_; }

private:
    HDC dc_ = nullptr;
    HGDIOBJ original_ = nullptr;
};

// A GDI object deleted at the end of the scope.
template <class H>
class Owned {
public:
    // Takes over the handle. Null is fine and is simply not deleted, so a failed creation can be
    // wrapped and then tested with get().
    explicit Owned(H handle) : handle_(handle) {}
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    ~Owned()
    {
        if (handle_) DeleteObject(handle_);
    }
    operator H() const { return handle_; }
    H get() const { return handle_; }

private:
    H handle_;
};

// Every test leaves as many GDI objects alive as it found.
class GdiTest : public ::testing::Test {
protected:
    // A derived fixture calls this before it creates anything, so that the count is taken from a
    // clean start.
    void SetUp() override
    {
        objects_ = handset::test::GdiObjectCount();
        aborts_ = handset::test::UnsupportedAborts();
    }
    void TearDown() override
    {
        handset::test::SetUnsupportedAborts(aborts_);
        // The locals of the test body are gone by now, so objects held by Owned, Dib or MemoryDc
        // have been given back before the count.
        EXPECT_EQ(handset::test::GdiObjectCount(), objects_) << "GDI objects leaked";
    }

private:
    int objects_ = 0;
    bool aborts_ = true;
};

// For 16-bit DIBs. Goes pixel by pixel, so row padding keeps its bytes.
inline void Fill16(const Dib &dib, std::uint16_t value)
{
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) dib.Set16(x, y, value);
}

} // namespace gdi_test
