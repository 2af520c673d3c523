// Menu-bar resources (RT_RCDATA) in the platform's layout, little-endian
// words: the menu id, the button count, then per button its image
// (I_IMAGENONE), command id, state, style, string id, 0 and the index of its
// pop-up in the menu or NOMENU. Up to two buttons: the left and the right
// soft key. Read within the resource's size.
#include <cstring>

#include "menu_ui.h"

namespace handset::ui {

namespace {

constexpr BYTE kStates = TBSTATE_ENABLED | TBSTATE_HIDDEN;
constexpr BYTE kStyles = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;
constexpr std::size_t kButtonWords = 7;

} // namespace

bool ReadBarResource(HINSTANCE instance, UINT id, WORD *menuId, std::vector<BarButton> *buttons)
{
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!resource) return false;
    const auto *data = static_cast<const BYTE *>(LockResource(LoadResource(instance, resource)));
    DWORD size = SizeofResource(instance, resource);
    auto word = [&](std::size_t index, WORD *out) {
        if ((index + 1) * 2 > size) return false;
        std::memcpy(out, data + index * 2, 2);
        return true;
    };
    WORD count = 0;
    if (!data || !word(0, menuId) || !word(1, &count) || size < (2 + count * kButtonWords) * 2) {
        handset::DebugLog("SHCreateMenuBar: bar %u is cut short", id);
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    if (count > 2)
        HANDSET_UNSUPPORTED("SHCreateMenuBar", "bars of up to two buttons (the soft keys)", ERROR_INVALID_DATA, false);
    buttons->clear();
    for (WORD b = 0; b < count; ++b) {
        WORD w[kButtonWords] = {};
        for (std::size_t i = 0; i < kButtonWords; ++i)
            if (!word(2 + b * kButtonWords + i, &w[i])) return false;  // the size was checked above
        if (static_cast<short>(w[0]) != I_IMAGENONE)
            HANDSET_UNSUPPORTED("SHCreateMenuBar", "buttons without images (I_IMAGENONE)", ERROR_INVALID_DATA, false);
        if ((w[2] & ~kStates) || (w[3] & ~kStyles))
            HANDSET_UNSUPPORTED("SHCreateMenuBar", "TBSTATE_ENABLED/HIDDEN and TBSTYLE_BUTTON/DROPDOWN/AUTOSIZE",
                                ERROR_INVALID_DATA, false);
        BarButton button;
        button.command = w[1];
        button.state = static_cast<BYTE>(w[2]);
        button.style = static_cast<BYTE>(w[3]);
        button.popup = w[6] == NOMENU ? -1 : w[6];
        if (w[4]) {
            WCHAR label[64];
            int length = LoadStringW(instance, w[4], label, 64);
            button.label.assign(label, static_cast<std::size_t>(length > 0 ? length : 0));
        }
        buttons->push_back(std::move(button));
    }
    return true;
}

} // namespace handset::ui
