// Icons from ICON resources drawn with their mask; the wait cursor.
#include <gtest/gtest.h>

#include "handset/handset.h"
#include "handset/test/control.h"

namespace {

TEST(IconTest, AnIconDrawsItsPictureWhereItsMaskLetsIt)
{
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    ASSERT_TRUE(icon);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 10;
    // A negative height makes the rows run from the top down, so row y starts at y * stride.
    info.bmiHeader.biHeight = -6;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(target);
    auto *p = static_cast<BYTE *>(bits);
    const int stride = 32;  // 10 x 3 bytes, padded to 4
    for (int i = 0; i < stride * 6; ++i) p[i] = 0x40;  // grey underneath
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    // Zero sizes without DI_DEFAULTSIZE draw the icon at its own size. It starts at (1, 1), which
    // leaves row 0 and column 0 grey.
    EXPECT_TRUE(DrawIconEx(dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // The bitmap is taken out of the DC first, since it cannot be deleted while it is selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Pixels are stored blue, green, red. For (5, 1) blue is byte 32 + 15 = 47 and red is byte 49.
    auto pixel = [&](int x, int y) { return RGB(p[y * stride + x * 3 + 2], p[y * stride + x * 3 + 1], p[y * stride + x * 3]); };
    struct Row {
        int x, y;
        COLORREF colour;
    };
    const Row rows[] = {{0, 0, RGB(0x40, 0x40, 0x40)}, {1, 1, RGB(255, 0, 0)}, {5, 1, RGB(0x40, 0x40, 0x40)},
                        {7, 1, RGB(255, 0, 0)},        {1, 3, RGB(0, 0, 255)}, {4, 4, RGB(0x40, 0x40, 0x40)},
                        {8, 4, RGB(255, 255, 255)},    {9, 5, RGB(0x40, 0x40, 0x40)}};
    for (const Row &r : rows) EXPECT_EQ(pixel(r.x, r.y), r.colour) << r.x << "," << r.y;
    EXPECT_TRUE(DestroyIcon(icon));
    // The first call used up the handle, so a second one must fail.
    EXPECT_FALSE(DestroyIcon(icon));
    DeleteObject(target);
}

TEST(IconTest, WhatIsNoIconGivesNone)
{
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(2)), nullptr);
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(3)), nullptr);
}

TEST(IconTest, TheWaitCursorComesAndGoes)
{
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_TRUE(wait);
    HCURSOR before = SetCursor(wait);
    // SetCursor returns the cursor it replaces, which shows that the wait cursor was really set.
    EXPECT_EQ(SetCursor(before), wait);
}

} // namespace
