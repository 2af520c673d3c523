// Preparing a pop-up menu of the soft-key bar as it opens (each submenu gets
// its own WM_INITMENUPOPUP): the profiles at the top of the main pop-up, the
// marks of profile, zoom, choice and flash, and the items the present type,
// size or request does not offer. Calls by command reach into submenus;
// calls by position act on the menu being opened only.
#include "camera/app/app_messages.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"

namespace {

constexpr UINT kNotThere = static_cast<UINT>(-1);
constexpr DWORD kVideoCapsMessaging = 0x100;

bool HasItem(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND) != kNotThere; }

bool IsSeparator(HMENU menu, int position)
{
    UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    // A pop-up's state carries its item count in the high byte.
    return state != kNotThere && !(state & MF_POPUP) && (state & MF_SEPARATOR);
}

// No separator first, last or next to another.
void TidySeparators(HMENU menu)
{
    int position = 0;
    while (position < GetMenuItemCount(menu)) {
        int count = GetMenuItemCount(menu);
        if (IsSeparator(menu, position) &&
            (position == 0 || position == count - 1 || IsSeparator(menu, position - 1))) {
            RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
            if (position > 0 && position == count - 1) --position;   // the new last one
            continue;
        }
        ++position;
    }
}

// The radio mark on check within first..last; 0 marks none.
void MarkRadio(HMENU menu, UINT first, UINT last, UINT check)
{
    if (check != 0 && CheckMenuRadioItem(menu, first, last, check, MF_BYCOMMAND)) return;
    for (UINT id = first; id <= last; ++id) {
        if (HasItem(menu, id)) CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
    }
}

void Enable(HMENU menu, UINT id, bool enabled)
{
    if (HasItem(menu, id)) EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

UINT ZoomItemOf(BYTE level)
{
    switch (level) {
    case 1: return IDM_ZOOM_1X;
    case 6: return IDM_ZOOM_2X;
    case 16: return IDM_ZOOM_4X;
    case 36: return IDM_ZOOM_8X;
    default: return 0;
    }
}

UINT ChoiceItemOf(BYTE choice, BYTE subChoice)
{
    for (UINT bit = 0; bit < 5; ++bit)
        if (choice == (1u << bit)) return IDM_CHOICE_FIRST + bit;
    if (choice == 32) {
        for (UINT bit = 1; bit < 4; ++bit)
            if (subChoice == (1u << bit)) return IDM_SUBCHOICE_FIRST + bit - 1;
    }
    return 0;
}

UINT SubChoiceItemOf(BYTE subChoice)
{
    for (UINT bit = 1; bit < 4; ++bit)
        if (subChoice == (1u << bit)) return IDM_SUBCHOICE_FIRST + bit - 1;
    return 0;
}

// The position in menu of the entry holding id: the item itself, or the
// submenu that has it.
int EntryHolding(HMENU menu, UINT id)
{
    int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (GetMenuItemID(menu, position) == id) return position;
        HMENU sub = GetSubMenu(menu, position);
        if (sub != nullptr && HasItem(sub, id)) return position;
    }
    return -1;
}

} // namespace

void CCameraApp::OnInitMenuPopup(HMENU menu)
{
    BOOL service = runState.Test(RUN_SERVICE);
    LONG type = static_cast<LONG>(captureFlags.GetField(CF_TYPE));

    // 1.
    drawSuspended = 1;

    // 2. The profiles go in once per menu: afterwards its first item is a
    // profile's. Ids are 2062 + the profile's array position.
    if (GetMenuItemID(menu, 0) == IDM_PROFILE_SETTINGS) {
        UINT inserted = 0;
        for (int position = 0; position < profileCount && position < MAX_PROFILES; ++position) {
            const CAPTUREPROFILE &profile = profiles[position];
            if (service && (profile.property & PROFILE_MESSAGING_VIDEO)) continue;
            InsertMenuW(menu, inserted, MF_BYPOSITION | MF_STRING,
                        IDM_PROFILE_FIRST + static_cast<UINT>(position), profile.name);
            ++inserted;
        }
        if (inserted != 0) InsertMenuW(menu, inserted, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    }

    // 3.
    if (captureFlags.Test(CF_GAPI) && GXSuspend() != 0) captureFlags.Clear(CF_GAPI);
    FlushInputMessages(mainWindow, TRUE);

    // 4.
    MarkRadio(menu, IDM_PROFILE_FIRST, IDM_PROFILE_LAST, IDM_PROFILE_FIRST + GetSelection(SEL_PROFILE));

    // 5.
    if (service) {
        Enable(menu, IDM_TYPE_2, false);
        if (!(videoCaps & kVideoCapsMessaging)) Enable(menu, IDM_VIDEO, false);
    }

    // 6.
    if (!service && type != CAPTURE_FRAME_PHOTO && HasItem(menu, IDM_CHOOSE_FRAME)) {
        RemoveMenu(menu, IDM_CHOOSE_FRAME, MF_BYCOMMAND);
        TidySeparators(menu);
    }

    // 7.
    MarkRadio(menu, IDM_ZOOM_1X, IDM_ZOOM_8X, ZoomItemOf(prefs.zoomLevel));

    // 8.
    if (type == CAPTURE_VIDEO) {
        Enable(menu, IDM_ZOOM_2X, GetSelection(SEL_VIDEO_SIZE) <= 1);
    } else if (type == CAPTURE_FIXED_PHOTO) {
        Enable(menu, IDM_ZOOM_2X, true);
        Enable(menu, IDM_ZOOM_3X, false);
        Enable(menu, IDM_ZOOM_4X, true);
        if (HasItem(menu, IDM_ZOOM_8X)) RemoveMenu(menu, IDM_ZOOM_8X, MF_BYCOMMAND);
    } else {
        DWORD size = GetSelection(SEL_PHOTO_SIZE);
        Enable(menu, IDM_ZOOM_2X, true);
        Enable(menu, IDM_ZOOM_3X, false);
        Enable(menu, IDM_ZOOM_4X, size <= 1);
        Enable(menu, IDM_ZOOM_8X, size == 0);
    }

    // 9.
    if (runState.Test(RUN_ADJUST)) {
        MarkRadio(menu, IDM_SUBCHOICE_FIRST, IDM_SUBCHOICE_LAST, SubChoiceItemOf(prefs.subChoice));
        for (UINT id = IDM_SUBCHOICE_FIRST; id <= IDM_SUBCHOICE_LAST; ++id) Enable(menu, id, prefs.choice == 32);
    } else {
        MarkRadio(menu, IDM_CHOICE_FIRST, IDM_SUBCHOICE_LAST, ChoiceItemOf(prefs.choice, prefs.subChoice));
    }

    // 10. Without a flash its whole entry goes, wherever the profiles put it.
    if (captureFlags.Test(CF_FLASH)) {
        MarkRadio(menu, IDM_FLASH_ON, IDM_FLASH_OFF, GetSelection(SEL_FLASH_MODE) == 1 ? IDM_FLASH_ON : IDM_FLASH_OFF);
    } else if (HasItem(menu, IDM_FLASH_ON)) {
        int entry = EntryHolding(menu, IDM_FLASH_ON);
        if (entry >= 0) {
            DeleteMenu(menu, static_cast<UINT>(entry), MF_BYPOSITION);
            TidySeparators(menu);
        }
    }

    // 11.
    SetTimer(mainWindow, TIMER_MENU_REDRAW, TIMER_MENU_REDRAW_MS, nullptr);
    SetTimer(mainWindow, TIMER_GAPI_RESUME, TIMER_GAPI_RESUME_MS, nullptr);
}
