// Dialog templates in the platform's binary layout: DLGTEMPLATE, its menu,
// class, title and font, then each DLGITEMTEMPLATE on a 4-byte boundary with
// its class, text and creation data.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "handset/handset.h"

namespace handset::ui {

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::u16string className;  // an atom's class under its name
    std::u16string text;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string title;
    bool hasFont = false;
    WORD pointSize = 0;
    std::u16string face;
    std::vector<DialogItem> items;
};

// Reads a template; size is the resource's size, or 0 when the caller only
// has the pointer (texts are then read up to a sane length). Damaged: not in
// the layout; Unsupported: outside the honoured subset. problem says what.
enum class TemplateCheck { Ok, Damaged, Unsupported };
TemplateCheck ReadDialogTemplate(const void *bytes, std::size_t size, DialogTemplate *out, const char **problem);

} // namespace handset::ui
