// The default window procedure: what a window does with the messages its
// own procedure passes on.
#include <algorithm>

#include "screen.h"
#include "window_tree.h"

using namespace handset::user;

namespace {

// Stores a copy of the text, a null pointer counting as empty; FALSE means the window was not
// found.
LRESULT SetText(HWND window, LPCWSTR text)
{
    // Carries the answer out of the locked block, since w must not be used after the lock is
    // released.
    bool title = false;
    {
        WmLock lock;
        Window *w = FindLocked(window);
        if (!w) return FALSE;
        w->text = text ? std::u16string(text) : std::u16string();
        PublishLocked(w);
        title = !w->parent;
    }
    // The title bar shows the foreground window's text.
    if (title) RepaintTitle();
    return TRUE;
}

// Truncates to fit and returns the count without the closing zero: "Hello" with maxCount 4 gives
// "Hel" and 3.
LRESULT GetText(HWND window, WPARAM maxCount, LPWSTR buffer)
{
    // With maxCount 0 the unsigned maxCount - 1 below would wrap to a huge limit.
    if (!buffer || maxCount == 0) return 0;
    WmLock lock;
    Window *w = FindLocked(window);
    if (!w) {
        buffer[0] = 0;
        return 0;
    }
    std::size_t count = std::min<std::size_t>(w->text.size(), maxCount - 1);
    std::copy(w->text.begin(), w->text.begin() + static_cast<std::ptrdiff_t>(count), buffer);
    buffer[count] = 0;
    return static_cast<LRESULT>(count);
}

LRESULT EraseBackground(HWND window, HDC dc)
{
    HBRUSH brush;
    RECT client;
    {
        WmLock lock;
        Window *w = FindLocked(window);
        if (!w || !w->windowClass) return 0;
        brush = w->windowClass->brush;
        // Moved to a zero origin: a rect of (10, 20, 110, 70) fills (0, 0, 100, 50).
        client = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    }
    if (!brush) return 0;
    FillRect(dc, &client, brush);
    return 1;
}

} // namespace

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Zero here would make window creation fail.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Nothing is drawn, but the pair validates the update region; otherwise WM_PAINT would
        // keep coming.
        if (BeginPaint(window, &paint)) EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_NCACTIVATE: return TRUE;
    case WM_ACTIVATE:
        // Only the low word is the activation state; the high word tells whether the window is
        // minimized.
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(window);
        return 0;
    case WM_SETTEXT: return SetText(window, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: return GetText(window, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: {
        WmLock lock;
        Window *w = FindLocked(window);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    default: return 0;
    }
}
