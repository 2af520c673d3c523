// htmlview.dll: InitHTMLControl registers "DISPLAYCLASS" in the calling
// program. The control: WM_SETTEXT("") clears; DTM_ADDTEXTW(0, text) appends
// source; DTM_ENDOFSOURCE lays it out, paints, then asks the parent for each
// picture (NM_INLINE_IMAGE, szTarget = src, dwCookie); DTM_SETIMAGE draws a
// picture, DTM_IMAGEFAIL leaves a frame; DTM_NAVIGATE(0, target) records the
// target and loads nothing; DTM_ENABLECLEARTYPE is accepted. The action key
// on a link sends NM_HOTSPOT (szTarget = href); up and down move between
// links, or scroll without them. No child windows; GWL_USERDATA stays free.
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "handset/handset.h"
#include "html_layout.h"
#include "html_parser.h"
#include "htmlview.h"

namespace htmlview {

namespace {

// Implements the HTML control as a window class with one View for each window, kept in a map by
// handle. Source text piles up in the View until DTM_ENDOFSOURCE parses it; the layout waits for
// the next paint, because measuring needs a device context. Whatever changes the width or a
// picture's size sets laidOutWidth to -1, which makes Paint lay out again. Messages to the parent
// are sent synchronously, so the parent can call back into the control, or destroy it, before they
// return.
constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kLink = RGB(0, 0, 238);
constexpr COLORREF kFrame = RGB(128, 128, 128);
constexpr COLORREF kFocus = RGB(0, 51, 153);
constexpr int kMargin = 2;

// Until a bitmap arrives the picture takes up this default size and is drawn as a frame.
struct Picture {
    HBITMAP bitmap = nullptr;
    bool owned = false;  // the control deletes it
    bool failed = false;
    SIZE size{16, 16};
};

// All state of one control. The View owns its fonts and those bitmaps that were handed over with
// ownership; the destructor deletes both.
struct View {
    std::u16string source;
    Parsed parsed;
    // Set by DTM_ENDOFSOURCE and reset by Clear; until then only the background is painted.
    bool parsedOnce = false;
    std::vector<Line> lines;
    // The width that lines was made for. -1 marks the lines as stale, since a real layout width is
    // at least 1.
    int laidOutWidth = -1;
    std::vector<Picture> pictures;  // cookie = index + 1
    std::u16string navigation;
    int currentLink = -1;
    int scroll = 0;
    std::map<int, HFONT> fonts;

    ~View()
    {
        ClearPictures();
        for (auto &f : fonts) DeleteObject(f.second);
    }
    void ClearPictures()
    {
        for (Picture &p : pictures)
            if (p.owned && p.bitmap) DeleteObject(p.bitmap);
        pictures.clear();
    }
    HFONT Font(int size, bool bold)
    {
        // One key for size and weight: size 3 gives 6 for normal and 7 for bold, size 4 starts at
        // 8.
        int key = size * 2 + (bold ? 1 : 0);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        LOGFONTW lf{};
        // A negative height asks for the height of the characters, not of the whole cell.
        lf.lfHeight = -FontHeight(size);
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        const char16_t face[] = u"System";
        std::copy(std::begin(face), std::end(face), lf.lfFaceName);
        HFONT font = CreateFontIndirectW(&lf);
        fonts[key] = font;
        return font;
    }
};

// Guards only the map. The content of a View is used without the lock.
std::mutex g_lock;
std::unordered_map<HWND, std::shared_ptr<View>> g_views;

// The shared pointer keeps the View alive for the caller even if the window is destroyed meanwhile
// and its map entry goes.
std::shared_ptr<View> Find(HWND window)
{
    std::lock_guard lock(g_lock);
    auto it = g_views.find(window);
    return it == g_views.end() ? nullptr : it->second;
}

// Back to an empty page. The fonts stay, as they depend on size and weight alone, and so does the
// recorded navigation target.
void Clear(View &v)
{
    v.source.clear();
    v.parsed = Parsed{};
    v.parsedOnce = false;
    v.lines.clear();
    v.laidOutWidth = -1;
    v.ClearPictures();
    v.currentLink = -1;
    v.scroll = 0;
}

void LayOutIfNeeded(HWND window, HDC dc, View &v)
{
    RECT client;
    GetClientRect(window, &client);
    // The margin goes off both sides: a client width of 240 leaves 236 for the lines.
    int width = std::max(1, static_cast<int>(client.right - client.left) - 2 * kMargin);
    if (v.laidOutWidth == width) return;
    v.lines = LayOut(
        dc, v.parsed, width, [&](int size, bool bold) { return v.Font(size, bold); },
        [&](int image) {
            // The picture's current size is used here, so a picture that arrives later needs a new
            // layout.
            if (image >= 0 && image < static_cast<int>(v.pictures.size())) return v.pictures[static_cast<std::size_t>(image)].size;
            return SIZE{16, 16};
        });
    v.laidOutWidth = width;
}

// UpdateWindow paints at once, so the lines are up to date when this returns if the window had
// something to paint. No erase is asked for, because Paint fills the whole client area.
void Relayout(HWND window, View &v)
{
    v.laidOutWidth = -1;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

void Fill(HDC dc, RECT r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The right and bottom edges lie outside a RECT, so the last strips start one pixel before them.
void Frame(HDC dc, RECT r, COLORREF colour)
{
    Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, colour);
    Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
    Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

void Paint(HWND window, View &v)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    Fill(dc, client, kBack);
    if (v.parsedOnce) {
        LayOutIfNeeded(window, dc, v);
        bool focused = GetFocus() == window;
        SetBkMode(dc, TRANSPARENT);
        for (const Line &line : v.lines) {
            int top = client.top + kMargin + line.y - v.scroll;
            // Lines are stored from top to bottom, so nothing after this one can be visible
            // either; lines above the view are just skipped.
            if (top >= client.bottom) break;
            if (top + line.height <= client.top) continue;
            for (const Placed &p : line.items) {
                const Piece &piece = v.parsed.pieces[static_cast<std::size_t>(p.piece)];
                int x = client.left + kMargin + p.x;
                // Moves the piece down so that its baseline meets the line's: ascent 10 in a line
                // of ascent 16 starts 6 pixels lower.
                int y = top + line.ascent - p.ascent;
                if (piece.kind == Piece::Kind::Image) {
                    const Picture *picture = piece.image < static_cast<int>(v.pictures.size())
                                                 ? &v.pictures[static_cast<std::size_t>(piece.image)]
                                                 : nullptr;
                    RECT box{x, y, x + p.width, y + p.height};
                    if (picture && picture->bitmap) {
                        HDC memory = CreateCompatibleDC(dc);
                        HGDIOBJ old = SelectObject(memory, picture->bitmap);
                        BitBlt(dc, x, y, p.width, p.height, memory, 0, 0, SRCCOPY);
                        // The bitmap must be out of the memory context before that is deleted, and
                        // it can be deleted later only when no context holds it.
                        SelectObject(memory, old);
                        DeleteDC(memory);
                    } else {
                        Frame(dc, box, kFrame);
                    }
                    continue;
                }
                HGDIOBJ old = SelectObject(dc, v.Font(piece.style.size, piece.style.bold));
                bool link = piece.style.link >= 0;
                SetTextColor(dc, link ? kLink : kText);
                ExtTextOutW(dc, x, y, 0, nullptr, piece.text.data(), static_cast<UINT>(piece.text.size()), nullptr);
                SelectObject(dc, old);
                if (link) {
                    // The underline is one pixel high and sits just below the baseline, across the
                    // width of this word.
                    Fill(dc, RECT{x, y + p.ascent + 1, x + p.width, y + p.ascent + 2}, kLink);
                    // Each word is a piece of its own, so a link of several words gets a frame
                    // around each of them.
                    if (focused && piece.style.link == v.currentLink)
                        Frame(dc, RECT{x - 1, y - 1, x + p.width + 1, y + p.height + 1}, kFocus);
                }
            }
        }
    }
    EndPaint(window, &ps);
}

// The parent gets pointers to local data, valid only until SendMessageW returns; it must copy what
// it wants to keep. Without a parent the result is 0.
LRESULT Notify(HWND window, UINT code, LPCWSTR target, DWORD cookie)
{
    HWND parent = GetParent(window);
    if (!parent) return 0;
    NM_HTMLVIEW note{};
    note.hdr.hwndFrom = window;
    note.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    note.hdr.code = code;
    note.szTarget = target;
    note.dwCookie = cookie;
    return SendMessageW(parent, WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
}

void EndOfSource(HWND window, const std::shared_ptr<View> &v)
{
    v->parsed = ParseHtml(v->source);
    v->parsedOnce = true;
    v->ClearPictures();
    // The slots must exist before the first request goes out, or PictureOf would refuse the cookie
    // of a parent that answers at once.
    v->pictures.resize(v->parsed.images.size());
    v->currentLink = v->parsed.links.empty() ? -1 : 0;
    v->scroll = 0;
    Relayout(window, *v);
    // The parent may answer each request at once (DTM_SETIMAGE or DTM_IMAGEFAIL).
    std::vector<std::u16string> images = v->parsed.images;
    for (std::size_t i = 0; i < images.size() && IsWindow(window); ++i)
        Notify(window, NM_INLINE_IMAGE, images[i].c_str(), static_cast<DWORD>(i + 1));
}

// Cookies count from 1, so 0 never names a picture. The pointer is good only until the list of
// pictures is cleared or resized.
Picture *PictureOf(View &v, DWORD cookie)
{
    if (cookie == 0 || cookie > v.pictures.size()) return nullptr;
    return &v.pictures[cookie - 1];
}

LRESULT OnKey(HWND window, View &v, WPARAM key)
{
    int links = static_cast<int>(v.parsed.links.size());
    if (key == VK_RETURN) {
        if (v.currentLink >= 0 && v.currentLink < links) {
            // Copied for the same reason as the image names: the parent may replace the page while
            // it handles the click.
            std::u16string target = v.parsed.links[static_cast<std::size_t>(v.currentLink)];
            Notify(window, NM_HOTSPOT, target.c_str(), 0);
        }
        return 0;
    }
    if (key != VK_UP && key != VK_DOWN) return 0;
    int step = key == VK_DOWN ? 1 : -1;
    if (links > 0) {
        // The selection stops at the first and last link and does not wrap round.
        v.currentLink = std::clamp(v.currentLink + step, 0, links - 1);
    } else {
        int bottom = v.lines.empty() ? 0 : v.lines.back().y + v.lines.back().height;
        RECT client;
        GetClientRect(window, &client);
        // Content 300 high in a client area of 200 can scroll by 300 + 4 - 200 = 104 pixels;
        // content that fits gives 0. The height comes from the last layout made.
        int most = std::max(0, bottom + 2 * kMargin - static_cast<int>(client.bottom - client.top));
        v.scroll = std::clamp(v.scroll + step * FontHeight(3), 0, most);
    }
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    return 0;
}

LRESULT CALLBACK HtmlViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The View has to exist before the messages that follow during creation. Returning TRUE lets
    // the creation go on.
    if (message == WM_NCCREATE) {
        std::lock_guard lock(g_lock);
        g_views[window] = std::make_shared<View>();
        return TRUE;
    }
    if (message == WM_NCDESTROY) {
        // Declared outside the locked block so that the View, if this was the last reference, is
        // destroyed after the lock is released.
        std::shared_ptr<View> gone;
        {
            std::lock_guard lock(g_lock);
            auto it = g_views.find(window);
            if (it != g_views.end()) {
                gone = std::move(it->second);
                g_views.erase(it);
            }
        }
        return 0;
    }
    auto v = Find(window);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY have no View and get the
    // default handling.
    if (!v) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT: {
        auto *text = reinterpret_cast<LPCWSTR>(lParam);
        Clear(*v);
        if (text) v->source = text;
        Relayout(window, *v);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return 0;
    case DTM_ADDTEXTW:
        if (wParam != 0) HANDSET_UNSUPPORTED("DTM_ADDTEXTW", "HTML text (wParam 0)", ERROR_INVALID_PARAMETER, 0);
        // Only collected here. Text added after DTM_ENDOFSOURCE shows once that message comes
        // again, and the whole source is then parsed anew.
        if (lParam) v->source += reinterpret_cast<LPCWSTR>(lParam);
        return 0;
    case DTM_ADDTEXT: HANDSET_UNSUPPORTED("DTM_ADDTEXT", "DTM_ADDTEXTW (wide text)", ERROR_INVALID_PARAMETER, 0);
    case DTM_ENDOFSOURCE: EndOfSource(window, v); return 0;
    case DTM_SETIMAGE: {
        const auto *info = reinterpret_cast<const INLINEIMAGEINFO *>(lParam);
        Picture *picture = info ? PictureOf(*v, info->dwCookie) : nullptr;
        if (!picture || !info->hbm) return 0;
        if (picture->owned && picture->bitmap) DeleteObject(picture->bitmap);
        picture->bitmap = info->hbm;
        picture->owned = info->bOwnBitmap != FALSE;
        picture->failed = false;
        // At least one pixel each way. The size can move the pieces around the picture, hence a
        // full new layout and not just a repaint.
        picture->size = SIZE{std::max(1, info->iOrigWidth), std::max(1, info->iOrigHeight)};
        Relayout(window, *v);
        return 0;
    }
    case DTM_IMAGEFAIL:
        if (Picture *picture = PictureOf(*v, static_cast<DWORD>(lParam))) {
            picture->failed = true;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case DTM_NAVIGATE:
        if (wParam != 0) HANDSET_UNSUPPORTED("DTM_NAVIGATE", "no navigation flags", ERROR_INVALID_PARAMETER, 0);
        v->navigation = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        return 0;
    case DTM_ENABLECLEARTYPE: return 0;
    case WM_KEYDOWN: return OnKey(window, *v, wParam);
    // Tells a dialog to leave the arrow keys to this control instead of moving the focus with
    // them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Only marks the layout as stale; the next paint has the device context to redo it.
    case WM_SIZE: v->laidOutWidth = -1; return 0;
    case WM_SETFOCUS:
    // The frame around the current link is drawn only with the focus, so both changes need a
    // repaint.
    case WM_KILLFOCUS: InvalidateRect(window, nullptr, FALSE); return 0;
    // Claims the erasing as done: Paint covers the background itself, and erasing first would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(window, *v); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Returns the full length even when the copy is cut, so a caller can ask with a null buffer first.
// The size includes the NUL: "Hello" with size 4 copies "Hel" and returns 5.
int CopyOut(const std::u16string &text, LPWSTR buffer, int size)
{
    if (buffer && size > 0) {
        std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
        std::copy_n(text.data(), n, buffer);
        buffer[n] = 0;
    }
    return static_cast<int>(text.size());
}

} // namespace

} // namespace htmlview

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    // The class's procedure lives in this library: it goes before the library does.
    if (reason == DLL_PROCESS_DETACH) {
        // Unregistering may change the thread's last error, so the value from before is put back.
        DWORD error = GetLastError();
        UnregisterClassW(WC_HTMLW, nullptr);
        SetLastError(error);
    }
    return TRUE;
}

extern "C" {

HANDSET_EXPORT BOOL InitHTMLControl(HINSTANCE instance)
{
    (void)instance;  // classes belong to the program, whichever instance asks
    WNDCLASSW c{};
    c.lpfnWndProc = htmlview::HtmlViewProc;
    c.hInstance = GetModuleHandleW(u"htmlview.dll");
    c.lpszClassName = WC_HTMLW;
    if (RegisterClassW(&c)) return TRUE;
    // A second call finds the class registered already and counts as success, so a program may
    // call this more than once.
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? TRUE : FALSE;
}

// For the layer's test interface: the source the view holds, its last
// navigation target. The length, the text copied when there is room.
HANDSET_EXPORT int HtmlViewTestSource(HWND control, LPWSTR buffer, int size)
{
    auto v = htmlview::Find(control);
    // A handle without a View gives 0, the same as an empty source.
    return v ? htmlview::CopyOut(v->source, buffer, size) : 0;
}

HANDSET_EXPORT int HtmlViewTestNavigation(HWND control, LPWSTR buffer, int size)
{
    auto v = htmlview::Find(control);
    return v ? htmlview::CopyOut(v->navigation, buffer, size) : 0;
}

} // extern "C"
