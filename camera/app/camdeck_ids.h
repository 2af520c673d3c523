// Ids of the camera program's resources, shared by its code and its script.
#pragma once

#define IDS_APP_CAPTION        0xE000   // caption of the program's message boxes
#define IDS_TITLE              10001    // the application title (window title)
#define IDS_CARD_FOLDER        10004    // the folder on the storage card, below its root
#define IDS_PROPERTY_NAMES     10018    // names of properties 1-10, separated by "|"
#define IDS_BUILTIN_FRAME      10032    // the built-in frame's name, never a file's

#define IDS_CANNOT_START       20001
#define IDS_NO_WINDOW_CLASSES  20002
#define IDS_NO_STORAGE_CARD    20003
#define IDS_NO_FREE_NAME       20014
#define IDS_FOLDER_NOT_MADE    20024
#define IDS_BATTERY_LOW        20046

#define IDI_CAMDECK            30020    // the program's icon
