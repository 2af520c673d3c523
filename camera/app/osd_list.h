// The on-screen display as the rest of the program uses it: the description
// records of its items, the item ids and commands, and the list that builds
// the items and routes commands to them. The display's own part brings the
// items and the list's bodies; until then the program links the pending
// bodies (pending_bodies.cpp), with which the list holds no item.
#pragma once

#include "handset/handset.h"

// Item kinds.
constexpr LONG OSDKIND_IMAGE = 1;
constexpr LONG OSDKIND_TEXT = 2;
constexpr LONG OSDKIND_BAR = 3;

// Alignment of text items (centre wins when both are set).
constexpr LONG OSDALIGN_CENTER = 1 << 0;
constexpr LONG OSDALIGN_RIGHT = 1 << 1;

// Item ids.
constexpr int OSDID_MODE = 1701;
constexpr int OSDID_AUDIO = 1702;
constexpr int OSDID_BUSY = 1703;
constexpr int OSDID_SIZE = 1704;
constexpr int OSDID_REMAINING = 1706;
constexpr int OSDID_ZOOM = 1707;
constexpr int OSDID_ADJUST_VALUE = 1709;
constexpr int OSDID_ADJUST_BAR = 1710;
constexpr int OSDID_ADJUST_NAME = 1711;
constexpr int OSDID_ADJUST_CHOICE = 1712;
constexpr int OSDID_ADJUST_ICON = 1713;
constexpr int OSDID_ADJUST_LEFT = 1714;
constexpr int OSDID_ADJUST_RIGHT = 1715;
constexpr int OSDID_FLASH = 1716;
constexpr int OSDID_FRAME_INDEX = 1717;

// Commands of COsdList::SendCommand.
constexpr int OSDCMD_SET_FRAME = 13;   // value1 the frame of an image item, value2 non-zero: redraw
constexpr int OSDCMD_SHOW = 15;        // value1 non-zero: show, zero: hide

// One row of the description table.
struct OSDITEMDESC {
    LONG kind;
    LONG id;
    LONG align;
    COLORREF keyColour;     // composed in, then made transparent
    LONG visible;           // visible at start
    LONG width;
    LONG height;
    LONG x;                 // top left, client coordinates of the main window
    LONG y;
    LONG rotatedX1, rotatedY1, rotatedX2, rotatedY2;   // all zero
};

// One per image row, in row order.
struct OSDIMAGEDESC {
    DWORD resource;         // "OSDGIFSRC" resource of the program
    DWORD sourceKind;       // 1: that resource
    DWORD frames;           // equal-width frames side by side
    DWORD reserved;
};

// One per text row, in row order.
struct OSDTEXTDESC {
    DWORD glyphResource;    // 0: drawn with the font
    DWORD glyphSourceKind;
    DWORD reserved;
    DWORD glyphWidth;
    DWORD glyphHeight;
    LPCWSTR glyphs;
    DWORD pointSize;
    DWORD weight;           // in hundreds
    DWORD charSet;
    LPCWSTR face;           // NULL: "System"
    COLORREF textColour;
    LPCWSTR text;           // initial text
};

// One per bar row.
struct OSDBARDESC {
    DWORD length;           // initial filled length in pixels
    COLORREF colour;
};

// The description table of the program's display: 15 rows.
constexpr int OSD_ROWS = 15;
constexpr int OSD_IMAGE_ROWS = 7;
constexpr int OSD_TEXT_ROWS = 7;
constexpr int OSD_BAR_ROWS = 1;
extern const OSDITEMDESC kOsdItems[OSD_ROWS];
extern const OSDIMAGEDESC kOsdImages[OSD_IMAGE_ROWS];
extern const OSDTEXTDESC kOsdTexts[OSD_TEXT_ROWS];
extern const OSDBARDESC kOsdBars[OSD_BAR_ROWS];
// The bar colour the main window stores into the bar description.
constexpr COLORREF OSD_BAR_COLOUR = 0x00FFCC00;

class COsdList {
public:
    COsdList();
    ~COsdList();
    COsdList(const COsdList &) = delete;
    COsdList &operator=(const COsdList &) = delete;

    // Builds one item per row; FALSE when the list could not be made.
    BOOL Create(HWND owner, int rowCount, const OSDITEMDESC *rows, const OSDIMAGEDESC *images,
                const OSDTEXTDESC *texts, const OSDBARDESC *bars);
    // The result of the first item with that id; 0 when none has it.
    int SendCommand(int id, int command, int value1, int value2);
};
