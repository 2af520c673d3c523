// Test hooks for menus and soft-key bars: menus from template bytes, what an
// open menu shows, and the bars of a window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "handset/types.h"

namespace handset::test {

// LoadMenuW's reading of a menu template (RT_MENU bytes) without a resource.
HANDSET_API HMENU MenuFromTemplate(const void *bytes, std::size_t size);

// One level of the open menu, outermost first.
struct OpenMenuLevel {
    HWND window = nullptr;      // its "MNU" window
    HMENU menu = nullptr;
    int highlight = -1;         // the highlighted item's position
    int firstShown = 0;         // the first item drawn (a scrolled level)
};
// The menu open in this program now; empty when none is.
HANDSET_API std::vector<OpenMenuLevel> OpenMenuLevels();

struct BarButtonInfo {
    int command = 0;
    BYTE state = 0;
    BYTE style = 0;
    std::u16string label;
    int popup = -1;  // index of its pop-up in the bar's menu, -1 for none
};
// The buttons of a bar, left first; empty for a window that is not a bar.
HANDSET_API std::vector<BarButtonInfo> BarButtons(HWND bar);
// The bar's menu (alive as long as the bar).
HANDSET_API HMENU BarMenu(HWND bar);

} // namespace handset::test
