// LoadMenuW: the platform's menu template (RT_MENU) into HMENU objects. The
// template is read within the resource's size, so a damaged one fails
// instead of running past its end.
#include <cstring>

#include "menu_table.h"

using namespace handset::ui;

namespace {

class TemplateReader {
public:
    TemplateReader(const BYTE *data, std::size_t size) : data_(data), size_(size) {}

    bool Word(WORD *out)
    {
        // The position never passes the size, so this subtraction cannot wrap, whereas adding to
        // the position could. With 5 bytes, two words are read and the third call fails on the
        // single byte left.
        if (size_ - at_ < 2) return false;
        std::memcpy(out, data_ + at_, 2);
        at_ += 2;
        return true;
    }
    bool Text(std::u16string *out)
    {
        out->clear();
        for (WORD c; Word(&c);) {
            if (c == 0) return true;
            out->push_back(static_cast<char16_t>(c));
        }
        // The data ended before a terminating zero; the text so far stays in out, but callers give
        // up on the template.
        return false;
    }

private:
    const BYTE *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr WORD kTemplateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_END | MF_SEPARATOR |
                                MF_MENUBREAK | MF_MENUBARBREAK;
constexpr int kMaxDepth = 16;

// One level of items up to the one marked MF_END. Lock held.
bool ReadLevel(TemplateReader &reader, HMENU menu, int depth)
{
    // Bounds the recursion, so nested pop-ups in a damaged template cannot exhaust the stack. The
    // top level is depth 0, and depth 17 is refused.
    if (depth > kMaxDepth) return false;
    Menu *m = FindMenuLocked(menu);
    while (true) {
        WORD flags;
        if (!reader.Word(&flags) || (flags & ~kTemplateFlags)) return false;
        MenuItem item;
        item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        if (flags & MF_POPUP) {
            if (!reader.Text(&item.text)) return false;
            item.submenu = NewMenuLocked(true);
            // The pop-up joins its parent before its own items are read. If a deeper level fails,
            // destroying the top menu then still reaches every menu made so far.
            m->items.push_back(item);
            if (!ReadLevel(reader, item.submenu, depth + 1)) return false;
            m = FindMenuLocked(menu);
        } else {
            WORD id;
            if (!reader.Word(&id) || !reader.Text(&item.text)) return false;
            item.id = id;
            // "MENUITEM SEPARATOR" is stored as flags 0, id 0 and an empty text.
            if ((flags & MF_SEPARATOR) || (id == 0 && item.text.empty() && !(flags & ~MF_END))) {
                // MF_END is left out of the test so that a separator closing its level is
                // recognised too: flags 0x0080, id 0 and no text pass, while MF_GRAYED with the
                // same rest stays an ordinary item.
                item.type = MFT_SEPARATOR;
                item.id = 0;
                item.text.clear();
            }
            m->items.push_back(item);
        }
        // After a pop-up, flags still holds that item's own word, so its MF_END closes this level;
        // the inner level has consumed its own.
        if (flags & MF_END) return true;
    }
}

} // namespace

namespace handset::ui {

HMENU MenuFromTemplateBytes(const BYTE *data, std::size_t size)
{
    TemplateReader reader(data, size);
    WORD version, offset;
    if (!reader.Word(&version) || !reader.Word(&offset) || version != 0 || offset != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::lock_guard lock(MenuLock());
    HMENU menu = NewMenuLocked(false);
    if (!ReadLevel(reader, menu, 0)) {
        // Frees the half-built tree, so a failed load leaves no menus in the table.
        DestroyMenuLocked(menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

} // namespace handset::ui

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC resource = FindResourceW(instance, name, RT_MENU);
    if (!resource) return nullptr;
    HGLOBAL loaded = LoadResource(instance, resource);
    const auto *data = static_cast<const BYTE *>(LockResource(loaded));
    if (!data) return nullptr;
    return handset::ui::MenuFromTemplateBytes(data, SizeofResource(instance, resource));
}
