// Ids of the camera program's resources, shared by its code and its script.
#pragma once

#define IDS_APP_CAPTION        0xE000   // caption of the program's message boxes
#define IDS_TITLE              10001    // the application title (window title)
#define IDS_CARD_FOLDER        10004    // the folder on the storage card, below its root
#define IDS_PROPERTY_NAMES     10018    // names of properties 1-10, separated by "|"
#define IDS_BUILTIN_FRAME      10032    // the built-in frame's name, never a file's

// Labels of the soft keys.
#define IDS_SOFTKEY_CAPTURE    10101
#define IDS_SOFTKEY_MENU       10102
#define IDS_SOFTKEY_RECORD     10103
#define IDS_SOFTKEY_STOP       10104
#define IDS_SOFTKEY_CANCEL     10105
#define IDS_SOFTKEY_DONE       10106

#define IDS_CANNOT_START       20001
#define IDS_NO_WINDOW_CLASSES  20002
#define IDS_NO_STORAGE_CARD    20003
#define IDS_NO_FREE_NAME       20014
#define IDS_DISPLAY_FAILED     20020    // painting the on-screen display failed; the program closes
#define IDS_FOLDER_NOT_MADE    20024
#define IDS_BATTERY_LOW        20046
#define IDS_NO_TASK_MANAGER    20047

#define IDI_CAMDECK            30020    // the program's icon

// ---- Soft-key bars (RT_RCDATA) and the menu of their pop-ups (RT_MENU)
#define IDR_BAR_PHOTO          1002     // Capture | Menu
#define IDR_BAR_SELFTIMER      1004     // Cancel
#define IDR_BAR_VIDEO          1010     // Record | Menu
#define IDR_BAR_RECORDING      1011     // Stop
#define IDR_BAR_ADJUST         1015     // Done | adjust menu
#define IDR_BAR_SERVICE_PHOTO  1016     // Capture | request menu
#define IDR_BAR_SERVICE_VIDEO  1017     // Record | request menu
#define IDR_MENU_POPUPS        1020     // the pop-ups: 0 main, 1 request, 2 adjust
#define IDM_POPUP              1021     // command id of the soft keys that open a pop-up
#define POPUP_MAIN             0
#define POPUP_SERVICE          1
#define POPUP_ADJUST           2

// ---- Commands (menu items and soft keys)
#define IDM_DONE               1        // leave the adjust mode (keep) / cancel the request
#define IDM_CANCEL             2        // leave the adjust mode (restore) / cancel the request
#define IDM_NEXT_PROFILE       2000     // with code 1
#define IDM_PHOTO              2001     // first profile of each capture type
#define IDM_VIDEO              2002
#define IDM_TYPE_2             2003     // capture type 2: no profile has it
#define IDM_FRAME_PHOTO        2004
#define IDM_TYPE_4             2005     // capture type 4: no profile has it
#define IDM_FIXED_PHOTO        2006
#define IDM_MESSAGING_VIDEO    2007     // first video profile sized for messages
#define IDM_PROFILE_SETTINGS   2008     // the options list on page 4; first item of the main pop-up
#define IDM_SHUTTER            2010
#define IDM_STOP_RECORDING     2011
#define IDM_GALLERY_LAST       2012     // as the key F9
#define IDM_GALLERY_FOLDER     2013     // as the key F8
#define IDM_RESET_PHOTO_COUNTER 2034
#define IDM_RESET_CLIP_COUNTER 2035
#define IDM_ADJUST             2038
#define IDM_ADJUST_RESET       2039
#define IDM_SETTINGS           2040     // the options list
#define IDM_CANCEL_SELFTIMER   2042
#define IDM_CHOICE_FIRST       2046     // choice 1, 2, 4, 8, 16, 32: 2046..2051
#define IDM_CHOICE_LAST        2051
#define IDM_SUBCHOICE_FIRST    2053     // choice 32 with sub-choice 2, 4, 8: 2053..2055
#define IDM_SUBCHOICE_LAST     2055
#define IDM_FLASH_ON           2060
#define IDM_FLASH_OFF          2061
#define IDM_PROFILE_FIRST      2062     // + the profile's array position
#define IDM_PROFILE_LAST       2067
#define IDM_CHOOSE_FRAME       2068
#define IDM_ZOOM_1X            2101     // zoom level 1
#define IDM_ZOOM_2X            2102     // 6
#define IDM_ZOOM_3X            2103     // 11
#define IDM_ZOOM_4X            2104     // 16
#define IDM_ZOOM_8X            2108     // 36
