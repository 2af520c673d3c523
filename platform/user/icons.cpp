// Icons from ICON resources (the .ico file as the resource compiler keeps
// it) drawn at their own size with their mask; the wait cursor, which
// nothing draws on this screen.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "handset/handset.h"

namespace {

// Turns ICON resources into decoded pictures and draws them on a device context. LoadIconW finds
// the resource, DecodeIco picks one picture of the directory and DecodeEntry unpacks it into
// top-down colours and one visibility flag per pixel. The handle is the address of that object,
// and it counts as valid while it is in a set shared by all threads under a lock. DrawIconEx and
// DestroyIcon look there before they touch the object. Cursors are separate: two constant handles
// and one current value, with no picture behind them.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<BYTE> bgr;     // top-down rows of B, G, R
    std::vector<bool> opaque;  // from the mask (and alpha when the picture has it)
};

// Owns the loaded icons: an address is added once decoding has succeeded and taken out before the
// object is deleted.
struct Icons {
    std::mutex lock;
    std::set<Icon *> live;
};

Icons &TheIcons()
{
    // Allocated once and not deleted, so the set can still be used by destructors that run while
    // the program exits.
    static auto *icons = new Icons;
    return *icons;
}

std::uint32_t Read32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Read16(const BYTE *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// One picture of the file: a DIB of twice its height (picture, then the AND
// mask), 1, 4, 8, 24 or 32 bits. Every offset and size is checked against
// the resource.
bool DecodeEntry(const BYTE *data, std::size_t size, Icon *icon)
{
    // 40 bytes is the size of a BITMAPINFOHEADER, which covers the fixed offsets read below. A
    // larger header is accepted, and the palette is then looked for behind it.
    if (size < 40 || Read32(data) < 40) return false;
    LONG width = static_cast<LONG>(Read32(data + 4));
    // The stored height counts picture and mask together: 64 means 32 rows. A negative, top-down
    // height fails the range check below.
    LONG height = static_cast<LONG>(Read32(data + 8)) / 2;
    WORD bits = Read16(data + 14);
    DWORD compression = Read32(data + 16);
    DWORD used = Read32(data + 32);
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    // A colour count of 0 means the full palette, 16 entries for 4 bits. Deeper pictures have
    // none, so their pixels follow the header directly.
    std::size_t colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
    if (colours > 256) return false;
    std::size_t header = Read32(data);
    std::size_t paletteAt = header, pixelsAt = header + colours * 4;
    // Rows are padded to 4 bytes. At 17 pixels and 24 bits, (408 + 31) / 32 = 13, times 4 gives 52
    // bytes for 51 of colour; the mask row of the same width takes 4.
    std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    std::size_t maskAt = pixelsAt + stride * height;
    // The mask comes last, so its end lying inside the resource means that the palette and the
    // picture do too. This must precede the loops, which read without further checks.
    if (maskAt + maskStride * height > size) return false;
    icon->width = width;
    icon->height = height;
    icon->bgr.assign(static_cast<std::size_t>(width) * height * 3, 0);
    icon->opaque.assign(static_cast<std::size_t>(width) * height, false);
    for (LONG y = 0; y < height; ++y) {
        // Rows are bottom-up in the file.
        const BYTE *row = data + pixelsAt + stride * (height - 1 - y);
        const BYTE *mask = data + maskAt + maskStride * (height - 1 - y);
        for (LONG x = 0; x < width; ++x) {
            BYTE b, g, r;
            // A mask bit of 1 means transparent; the leftmost pixel is in the highest bit of its
            // byte.
            bool visible = !((mask[x / 8] >> (7 - x % 8)) & 1);
            if (bits <= 8) {
                std::size_t bit = static_cast<std::size_t>(x) * bits;
                // Pixels are packed from the high bits down. With 4 bits, x = 3 gives bit 12: byte
                // 1 shifted by 8 - 4 - 4 = 0, its low half.
                unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A short palette may have fewer entries than the bits can name. Entry 0 exists,
                // since the count is at least 1 here.
                if (index >= colours) index = 0;
                const BYTE *c = data + paletteAt + index * 4;
                b = c[0], g = c[1], r = c[2];
            } else {
                const BYTE *p = row + x * (bits / 8);
                b = p[0], g = p[1], r = p[2];
                // Alpha is cut to visible or not at the middle of its range, and a pixel the mask
                // hides stays hidden.
                if (bits == 32 && p[3] < 128) visible = false;
            }
            std::size_t at = static_cast<std::size_t>(y) * width + x;
            icon->bgr[at * 3] = b;
            icon->bgr[at * 3 + 1] = g;
            icon->bgr[at * 3 + 2] = r;
            icon->opaque[at] = visible;
        }
    }
    return true;
}

// The .ico: a directory of pictures; the one nearest 32 x 32 is taken.
bool DecodeIco(const BYTE *data, std::size_t size, Icon *icon)
{
    if (size < 6 || Read16(data) != 0 || Read16(data + 2) != 1) return false;
    std::size_t count = Read16(data + 4);
    if (count == 0 || 6 + count * 16 > size) return false;
    int best = -1, bestScore = 1 << 30;
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE *e = data + 6 + i * 16;
        // The width is one byte, in which 0 stands for 256.
        int w = e[0] ? e[0] : 256;
        // Scored by width, the lowest winning, with narrower pictures counted double: 48 scores 16
        // and 16 scores 32, so 48 is taken. At equal scores, such as 24 and 48, the earlier entry
        // stays.
        int score = w > 32 ? w - 32 : (32 - w) * 2;
        if (score < bestScore) bestScore = score, best = static_cast<int>(i);
    }
    const BYTE *e = data + 6 + best * 16;
    std::size_t bytes = Read32(e + 8), offset = Read32(e + 12);
    // Compared by subtraction so that a large offset and length cannot wrap round when added.
    if (offset > size || bytes > size - offset) return false;
    if (bytes >= 8 && std::memcmp(data + offset, "\x89PNG", 4) == 0) return false;  // compressed pictures: not kept
    return DecodeEntry(data + offset, bytes, icon);
}

// Compares the address with the live ones and does not follow it, so a stale or null handle gives
// null.
Icon *Lookup(HICON handle)
{
    auto *icon = reinterpret_cast<Icon *>(handle);
    auto &icons = TheIcons();
    std::lock_guard lock(icons.lock);
    return icons.live.count(icon) ? icon : nullptr;
}

HCURSOR const kWaitCursor = reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(0x7F02));
HCURSOR const kArrowCursor = reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(0x7F00));
std::atomic<HCURSOR> g_cursor{kArrowCursor};

} // namespace

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    if (!instance || !IS_INTRESOURCE(name))
        HANDSET_UNSUPPORTED("LoadIconW", "an ICON resource of a module by id", ERROR_INVALID_PARAMETER, nullptr);
    HRSRC resource = FindResourceW(instance, name, RT_ICON);
    if (!resource) return nullptr;  // FindResourceW said why
    HGLOBAL loaded = LoadResource(instance, resource);
    const void *data = loaded ? LockResource(loaded) : nullptr;
    auto icon = std::make_unique<Icon>();
    if (!data || !DecodeIco(static_cast<const BYTE *>(data), SizeofResource(instance, resource), icon.get())) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Ownership passes from the smart pointer to the set; on the failures above the icon is freed
    // by itself.
    Icon *raw = icon.release();
    auto &icons = TheIcons();
    std::lock_guard lock(icons.lock);
    icons.live.insert(raw);
    return reinterpret_cast<HICON>(raw);
}

BOOL DestroyIcon(HICON handle)
{
    auto *icon = reinterpret_cast<Icon *>(handle);
    auto &icons = TheIcons();
    {
        std::lock_guard lock(icons.lock);
        // Erasing under the lock decides who deletes: a second call with the same handle finds
        // nothing and fails.
        if (!icons.live.erase(icon)) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return FALSE;
        }
    }
    delete icon;
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int width, int height, UINT step, HBRUSH background, UINT flags)
{
    Icon *icon = Lookup(handle);
    if (!icon) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // A width or height of 0 stands for the icon's own size, so it passes along with the exact
    // one.
    if ((width && width != icon->width) || (height && height != icon->height) || step || background ||
        flags != DI_NORMAL)
        HANDSET_UNSUPPORTED("DrawIconEx", "the icon's own size with DI_NORMAL", ERROR_INVALID_PARAMETER, FALSE);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = icon->width;
    // Negative for a top-down bitmap, so its rows run in the same order as the decoded ones and
    // can be copied straight across.
    info.bmiHeader.biHeight = -icon->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = picture ? CreateCompatibleDC(dc) : nullptr;
    if (!memory) {
        if (picture) DeleteObject(picture);
        return FALSE;
    }
    // The bitmap's rows are padded to 4 bytes while the decoded ones are not, hence the copy row
    // by row.
    std::size_t stride = ((static_cast<std::size_t>(icon->width) * 3 + 3) / 4) * 4;
    for (int row = 0; row < icon->height; ++row)
        std::memcpy(static_cast<BYTE *>(bits) + stride * row, &icon->bgr[static_cast<std::size_t>(row) * icon->width * 3],
                    static_cast<std::size_t>(icon->width) * 3);
    HGDIOBJ old = SelectObject(memory, picture);
    // The mask as runs of opaque pixels, row by row.
    for (int row = 0; row < icon->height; ++row) {
        for (int col = 0; col < icon->width;) {
            if (!icon->opaque[static_cast<std::size_t>(row) * icon->width + col]) {
                ++col;
                continue;
            }
            int start = col;
            while (col < icon->width && icon->opaque[static_cast<std::size_t>(row) * icon->width + col]) ++col;
            // Copies one run at a time: opaque columns 3 to 7 give start 3 and width 5.
            // Transparent pixels are not written, so what was there stays.
            BitBlt(dc, x + start, y + row, col - start, 1, memory, start, row, SRCCOPY);
        }
    }
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(picture);
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (instance || (name != IDC_WAIT && name != IDC_ARROW))
        HANDSET_UNSUPPORTED("LoadCursorW", "the system's IDC_WAIT and IDC_ARROW", ERROR_INVALID_PARAMETER, nullptr);
    return name == IDC_WAIT ? kWaitCursor : kArrowCursor;
}

// Stores the new handle and returns the previous one in a single atomic step; the first call gets
// the arrow.
HCURSOR SetCursor(HCURSOR cursor) { return g_cursor.exchange(cursor); }
