// Dialog templates written in memory, in the platform's binary layout, for
// tests: DLGTEMPLATE with DS_SETFONT, then each control on a 4-byte boundary.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "handset/handset.h"

namespace uitest {

class DialogBytes {
public:
    explicit DialogBytes(const std::u16string &title = u"Test", DWORD style = WS_POPUP | DS_SETFONT,
                         short cx = 120, short cy = 140, WORD points = 8, const std::u16string &face = u"System")
    {
        DLGTEMPLATE head{};
        head.style = style;
        head.x = 0;
        head.y = 0;
        head.cx = cx;
        head.cy = cy;
        Raw(&head, sizeof head);
        Word(0);  // no menu
        Word(0);  // the default class
        Text(title);
        if (style & DS_SETFONT) {
            Word(points);
            Text(face);
        }
    }
    // A control of a class given by atom (0x80 button ... 0x83 listbox).
    DialogBytes &Control(WORD atom, const std::u16string &text, WORD id, DWORD style, short x, short y, short cx,
                         short cy)
    {
        Item(style, x, y, cx, cy, id);
        Word(0xFFFF);
        Word(atom);
        return Finish(text);
    }
    // A control of a class given by name.
    DialogBytes &Control(const std::u16string &className, const std::u16string &text, WORD id, DWORD style, short x,
                         short y, short cx, short cy)
    {
        Item(style, x, y, cx, cy, id);
        Text(className);
        return Finish(text);
    }
    const DLGTEMPLATE *Template() const { return reinterpret_cast<const DLGTEMPLATE *>(bytes.data()); }
    // The bytes with the last n cut off.
    std::vector<BYTE> Cut(std::size_t n) const { return std::vector<BYTE>(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(n)); }

    std::vector<BYTE> bytes;

private:
    void Raw(const void *data, std::size_t n)
    {
        const auto *p = static_cast<const BYTE *>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    void Word(WORD w) { Raw(&w, 2); }
    void Text(const std::u16string &text)
    {
        for (char16_t c : text) Word(static_cast<WORD>(c));
        Word(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id)
    {
        while (bytes.size() % 4) bytes.push_back(0);
        DLGITEMTEMPLATE item{};
        item.style = style;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.id = id;
        Raw(&item, sizeof item);
        WORD count;
        std::memcpy(&count, bytes.data() + offsetof(DLGTEMPLATE, cdit), 2);
        ++count;
        std::memcpy(bytes.data() + offsetof(DLGTEMPLATE, cdit), &count, 2);
    }
    DialogBytes &Finish(const std::u16string &text)
    {
        Text(text);
        Word(0);  // no creation data
        return *this;
    }
};

} // namespace uitest
