// The screen test's program: one window over the work area with text in
// two fonts (monochrome, so the picture is the same on every machine) and a
// bitmap, drawn through the window system and GDI as the system's programs
// draw. Its screenshot is compared pixel for pixel with a committed picture.
#include <cstring>

#include "handset/handset.h"

namespace {

// The last key pressed, shown in the yellow box (empty at first, so the
// reference pictures hold none).
const char16_t *g_lastKey = u"";

// Returns text that outlives the call, since g_lastKey keeps the pointer until a later paint.
// Named keys and the fallback give literals; digits share one static buffer.
const char16_t *KeyName(WPARAM key)
{
    switch (key) {
    case VK_TSOFT1: return u"Last key: soft 1";
    case VK_TSOFT2: return u"Last key: soft 2";
    case VK_UP: return u"Last key: up";
    case VK_DOWN: return u"Last key: down";
    case VK_LEFT: return u"Last key: left";
    case VK_RIGHT: return u"Last key: right";
    case VK_TACTION: return u"Last key: action";
    case VK_TBACK: return u"Last key: back";
    case VK_TSTAR: return u"Last key: *";
    case VK_TPOUND: return u"Last key: #";
    case VK_TPOWER: return u"Last key: power";
    default: break;
    }
    static char16_t digit[] = u"Last key: 0";
    if (key >= '0' && key <= '9') {
        // Index 10 is the final character of "Last key: 0", so key '7' turns it into "Last key:
        // 7". The next digit key overwrites the same buffer.
        digit[10] = static_cast<char16_t>(key);
        return digit;
    }
    return u"Last key: ?";
}

// A negative height asks for character height rather than cell height. The caller owns the font
// and must delete it once it is no longer selected.
HFONT MakeFont(int height, int weight)
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfQuality = NONANTIALIASED_QUALITY;
    const char16_t face[] = u"System";
    // sizeof counts bytes and includes the terminator, so the face name arrives complete.
    std::memcpy(font.lfFaceName, face, sizeof face);
    return CreateFontIndirectW(&font);
}

// A 64 x 32 picture: eight colour bars over a grey ramp, with a black frame.
HBITMAP MakePicture(HDC dc)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 64;
    // A negative height makes the rows run top-down, so row 0 in memory is the top of the picture.
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    static const BYTE kBars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                     {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};  // B, G, R
    auto *rows = static_cast<BYTE *>(bits);
    for (int y = 0; y < 32; ++y) {
        // Rows of a DIB section are padded to four bytes; 64 * 3 = 192 is already a multiple of
        // four, so no padding enters the offset.
        BYTE *row = rows + y * 64 * 3;
        for (int x = 0; x < 64; ++x) {
            BYTE *p = row + x * 3;
            if (x == 0 || y == 0 || x == 63 || y == 31) {
                p[0] = p[1] = p[2] = 0;
            } else if (y < 20) {
                // Each bar is eight pixels wide: x = 17 gives 17 / 8 = 2, the third entry. The
                // frame test comes first, so the outer bars lose one column to the black edge.
                std::memcpy(p, kBars[x / 8], 3);
            } else {
                // Inside the frame x runs from 1 to 62, so the grey goes from 4 to 248 and fits a
                // byte.
                p[0] = p[1] = p[2] = static_cast<BYTE>(x * 4);
            }
        }
    }
    return bitmap;
}

// Lays the window out from the top down, each part placed from the bottom of the one before, while
// the key box hangs from the client area's lower edge. On a screen 240 wide the title ends at 30,
// the text spans 34 to 82 and the picture starts at 88; on a narrower one these are 24, 28 to 68
// and 74.
void Paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    // WM_ERASEBKGND paints nothing, so this fill is what clears old content, including the
    // previous key's text.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    bool large = GetSystemMetrics(SM_CXSCREEN) >= 240;
    HFONT title = MakeFont(large ? -18 : -14, 700);
    HFONT body = MakeFont(large ? -13 : -11, 400);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 128));
    HGDIOBJ old = SelectObject(dc, title);
    RECT line{6, 6, client.right - 6, 6 + (large ? 24 : 18)};
    DrawTextW(dc, u"Screen test", -1, &line, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, body);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT text{6, line.bottom + 4, client.right - 6, line.bottom + 4 + (large ? 48 : 40)};
    DrawTextW(dc, u"Text and a bitmap drawn through the window system.", -1, &text,
              DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // The fonts must leave the device context before they are deleted; a selected object must not
    // be deleted.
    SelectObject(dc, old);
    DeleteObject(title);
    DeleteObject(body);

    HDC memory = CreateCompatibleDC(dc);
    HBITMAP picture = MakePicture(dc);
    if (memory && picture) {
        HGDIOBJ previous = SelectObject(memory, picture);
        // Centres the picture: a client width of 240 gives x = 88, and 176 gives 56.
        int x = (client.right - 64) / 2;
        BitBlt(dc, x, text.bottom + 6, 64, 32, memory, 0, 0, SRCCOPY);
        // Puts the memory context's own bitmap back so that the picture can be deleted below.
        SelectObject(memory, previous);
    }
    if (picture) DeleteObject(picture);
    if (memory) DeleteDC(memory);

    // WM_KEYDOWN invalidates this same rectangle; change both together, or a key press will
    // repaint the wrong area.
    RECT frame{4, client.bottom - 24, client.right - 4, client.bottom - 4};
    HBRUSH brush = CreateSolidBrush(RGB(255, 204, 0));
    SelectObject(dc, brush);
    Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    // The stock brush takes the yellow one's place so that it can be deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    if (*g_lastKey) {
        HFONT keyFont = MakeFont(large ? -13 : -11, 700);
        HGDIOBJ previousFont = SelectObject(dc, keyFont);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextW(dc, g_lastKey, -1, &frame, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, previousFont);
        DeleteObject(keyFont);
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(window); return 0;
    // Nonzero reports the background as erased; Paint covers the whole client area itself, which
    // avoids a flash between the two.
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: {
        g_lastKey = KeyName(wParam);
        RECT client;
        GetClientRect(window, &client);
        RECT frame{4, client.bottom - 24, client.right - 4, client.bottom - 4};
        // Only the key box is invalidated. Paint still runs in full, but its drawing is clipped to
        // that box.
        InvalidateRect(window, &frame, FALSE);
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show)
{
    WNDCLASSW c{};
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = DemoProc;
    c.hInstance = instance;
    c.lpszClassName = u"WmDemo";
    if (!RegisterClassW(&c)) return 1;
    HWND window = CreateWindowExW(0, u"WmDemo", u"Screen test", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!window) return 2;
    ShowWindow(window, show);
    // Paints at once, before the message loop starts.
    UpdateWindow(window);
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 on failure, so comparing with 0 ends the loop in both
    // cases.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // After WM_QUIT this is the 0 given to PostQuitMessage, the exit status the screen test
    // expects.
    return static_cast<int>(msg.wParam);
}
