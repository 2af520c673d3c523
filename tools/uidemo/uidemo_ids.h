// Ids of the test program's resources, shared by its script and its tests.
#pragma once

// Dialogs.
#define IDD_FORM 100
#define IDD_LISTS 101
#define IDD_HTML 102
#define IDD_PICKER 103

// Soft-key bars and menus.
#define IDR_BAR_OKCANCEL 200
#define IDR_BAR_MENU 201
#define IDR_BAR_LONG 202
#define IDM_MENU 300
#define IDB_FOLDERS 301

// Commands.
#define IDM_POPUP 3000
#define IDM_PHOTO 2001
#define IDM_VIDEO 2002
#define IDM_OPTIONS 2008
#define IDM_ZOOM1 2101
#define IDM_ZOOM2 2102
#define IDM_LONG_FIRST 2200

// Strings.
#define IDS_OK 1000
#define IDS_CANCEL 1001
#define IDS_MENU 1002
#define IDS_DONE 1003

// Controls.
#define IDC_LABEL 10
#define IDC_NAME 11
#define IDC_SOUND 12
#define IDC_SIZELABEL 13
#define IDC_SIZE 14
#define IDC_SIZESPIN 15
#define IDC_LIST 16
#define IDC_LISTVIEW 20
#define IDC_TREE 21
