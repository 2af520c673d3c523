// Image lists: ImageList_LoadImage cuts a BITMAP resource (8-bit with its
// colour table, or 24-bit; bottom-up or top-down) into pictures of one width,
// the mask colour transparent. Reference-counted: a control that takes a
// list adopts the caller's reference (the first) or adds one (any further),
// and lets it go when it is destroyed, so a list that its maker never
// destroys goes with its control. ImageList_Destroy drops the maker's claim
// once; on a list that is already gone it is harmless (FALSE).
#include "image_list.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace handset::ui {

namespace {

struct ImageListObject {
    HBITMAP bitmap = nullptr;  // 24-bit, top-down, all pictures side by side
    int width = 0, height = 0, count = 0;
    COLORREF mask = CLR_NONE;
    int references = 1;
    bool adopted = false;      // a control holds the maker's reference
    bool makerDone = false;    // the maker called ImageList_Destroy

    ~ImageListObject()
    {
        if (bitmap) DeleteObject(bitmap);
    }
};

struct Lists {
    std::mutex lock;
    std::unordered_map<UINT_PTR, std::shared_ptr<ImageListObject>> lists;
    UINT_PTR next = 0x00C20000;
};

Lists &TheLists()
{
    static auto *lists = new Lists;
    return *lists;
}

std::shared_ptr<ImageListObject> Find(HIMAGELIST list)
{
    Lists &all = TheLists();
    std::lock_guard lock(all.lock);
    auto it = all.lists.find(reinterpret_cast<UINT_PTR>(list));
    return it == all.lists.end() ? nullptr : it->second;
}

// Drops one reference; the object itself goes outside the lock.
void Drop(HIMAGELIST list)
{
    std::shared_ptr<ImageListObject> gone;
    Lists &all = TheLists();
    std::lock_guard lock(all.lock);
    auto it = all.lists.find(reinterpret_cast<UINT_PTR>(list));
    if (it == all.lists.end()) return;
    if (--it->second->references > 0) return;
    gone = std::move(it->second);
    all.lists.erase(it);
}

// The resource's pixels as 24-bit top-down rows of a new DIB section.
HBITMAP PicturesFrom(const BYTE *data, DWORD size, int *width, int *height)
{
    BITMAPINFOHEADER header;
    if (size < sizeof header) return nullptr;
    std::memcpy(&header, data, sizeof header);
    if (header.biSize != sizeof header || header.biPlanes != 1 || header.biCompression != BI_RGB) return nullptr;
    int bits = header.biBitCount;
    if (bits != 8 && bits != 24) return nullptr;
    LONG w = header.biWidth, h = header.biHeight;
    bool topDown = h < 0;
    if (topDown) h = -h;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    std::size_t colours = bits == 8 ? (header.biClrUsed ? header.biClrUsed : 256) : 0;
    if (colours > 256) return nullptr;
    std::size_t stride = (static_cast<std::size_t>(w) * bits / 8 + 3) & ~std::size_t{3};
    std::size_t offset = sizeof header + colours * sizeof(RGBQUAD);
    if (offset + stride * static_cast<std::size_t>(h) > size) return nullptr;
    const auto *table = reinterpret_cast<const RGBQUAD *>(data + sizeof header);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void *pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap) return nullptr;
    std::size_t outStride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    for (LONG y = 0; y < h; ++y) {
        const BYTE *in = data + offset + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
        BYTE *out = static_cast<BYTE *>(pixels) + outStride * static_cast<std::size_t>(y);
        for (LONG x = 0; x < w; ++x) {
            if (bits == 24) {
                std::memcpy(out + x * 3, in + x * 3, 3);
                continue;
            }
            std::size_t index = in[x];
            RGBQUAD c = index < colours ? table[index] : RGBQUAD{0, 0, 0, 0};
            out[x * 3] = c.rgbBlue;
            out[x * 3 + 1] = c.rgbGreen;
            out[x * 3 + 2] = c.rgbRed;
        }
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return bitmap;
}

} // namespace

bool HoldImageList(HIMAGELIST list)
{
    Lists &all = TheLists();
    std::lock_guard lock(all.lock);
    auto it = all.lists.find(reinterpret_cast<UINT_PTR>(list));
    if (it == all.lists.end()) return false;
    ImageListObject &l = *it->second;
    if (!l.adopted && !l.makerDone) l.adopted = true;
    else ++l.references;
    return true;
}

void ReleaseImageList(HIMAGELIST list) { Drop(list); }

bool DrawImage(HIMAGELIST list, int index, HDC dc, int x, int y)
{
    auto l = Find(list);
    if (!l || index < 0 || index >= l->count) return false;
    if (l->mask != CLR_NONE)
        return TransparentImage(dc, x, y, l->width, l->height, l->bitmap, index * l->width, 0, l->width, l->height,
                                l->mask) != FALSE;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return false;
    HGDIOBJ old = SelectObject(memory, l->bitmap);
    BOOL done = BitBlt(dc, x, y, l->width, l->height, memory, index * l->width, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return done != FALSE;
}

SIZE ImageSize(HIMAGELIST list)
{
    auto l = Find(list);
    return l ? SIZE{l->width, l->height} : SIZE{0, 0};
}

int LiveImageLists()
{
    Lists &all = TheLists();
    std::lock_guard lock(all.lock);
    return static_cast<int>(all.lists.size());
}

} // namespace handset::ui

HIMAGELIST ImageList_LoadImage(HINSTANCE instance, LPCWSTR bitmap, int width, int grow, COLORREF mask, UINT type,
                               UINT flags)
{
    (void)grow;  // the list never grows: no call adds pictures
    if (type != IMAGE_BITMAP || flags != LR_DEFAULTCOLOR || !IS_INTRESOURCE(bitmap) || width <= 0)
        HANDSET_UNSUPPORTED("ImageList_LoadImage", "a BITMAP resource by id, IMAGE_BITMAP, no flags",
                            ERROR_INVALID_PARAMETER, nullptr);
    if (mask != CLR_NONE && (mask & 0xFF000000u))
        HANDSET_UNSUPPORTED("ImageList_LoadImage", "an RGB mask colour or CLR_NONE", ERROR_INVALID_PARAMETER, nullptr);
    HRSRC resource = FindResourceW(instance, bitmap, RT_BITMAP);
    if (!resource) return nullptr;
    const auto *data = static_cast<const BYTE *>(LockResource(LoadResource(instance, resource)));
    if (!data) return nullptr;
    int w = 0, h = 0;
    HBITMAP pictures = handset::ui::PicturesFrom(data, SizeofResource(instance, resource), &w, &h);
    if (!pictures) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto object = std::make_shared<handset::ui::ImageListObject>();
    object->bitmap = pictures;
    object->width = width;
    object->height = h;
    object->count = w / width;
    object->mask = mask;
    auto &all = handset::ui::TheLists();
    std::lock_guard lock(all.lock);
    UINT_PTR key = all.next;
    all.next += 4;
    all.lists.emplace(key, std::move(object));
    return reinterpret_cast<HIMAGELIST>(key);
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    using namespace handset::ui;
    {
        Lists &all = TheLists();
        std::lock_guard lock(all.lock);
        auto it = all.lists.find(reinterpret_cast<UINT_PTR>(list));
        if (it == all.lists.end()) return FALSE;
        ImageListObject &l = *it->second;
        if (l.makerDone) return FALSE;
        l.makerDone = true;
        // A control adopted the maker's reference: it lets go of the list itself.
        if (l.adopted) return TRUE;
    }
    Drop(list);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    auto l = handset::ui::Find(list);
    return l ? l->count : 0;
}
