// The program's on-screen display: fifteen items over the preview, each
// composed on the grey key colour, which is made transparent on the screen.
#include "camera/app/osd_list.h"

namespace {

// Red, green and blue are equal, so the byte order of a COLORREF makes no difference here.
constexpr COLORREF kKey = 0x00B0B0B0;
constexpr COLORREF kText = 0x00222222;
constexpr WCHAR kFace[] = u"Nina";

} // namespace

// The rows of each kind take their details from that kind's own table, in order. OSDID_FLASH is
// the fourth image row and so gets the fourth entry of kOsdImages, resource 1617. A row added or
// moved here needs the same change there, and in the row counts of the header.
const OSDITEMDESC kOsdItems[OSD_ROWS] = {
    {OSDKIND_IMAGE, OSDID_MODE, 0, kKey, 1, 20, 16, 6, 163, 0, 0, 0, 0},
    {OSDKIND_IMAGE, OSDID_AUDIO, 0, kKey, 0, 14, 16, 137, 163, 0, 0, 0, 0},
    {OSDKIND_IMAGE, OSDID_BUSY, 0, kKey, 0, 13, 12, 156, 165, 0, 0, 0, 0},
    {OSDKIND_IMAGE, OSDID_FLASH, 0, kKey, 0, 14, 14, 120, 164, 0, 0, 0, 0},
    {OSDKIND_IMAGE, OSDID_ADJUST_ICON, 0, kKey, 0, 21, 13, 3, 149, 0, 0, 0, 0},
    {OSDKIND_IMAGE, OSDID_ADJUST_LEFT, 0, kKey, 0, 9, 13, 4, 165, 0, 0, 0, 0},
    {OSDKIND_IMAGE, OSDID_ADJUST_RIGHT, 0, kKey, 0, 9, 13, 163, 165, 0, 0, 0, 0},
    {OSDKIND_TEXT, OSDID_SIZE, 0, kKey, 1, 100, 15, 6, 1, 0, 0, 0, 0},
    {OSDKIND_TEXT, OSDID_REMAINING, OSDALIGN_RIGHT, kKey, 1, 71, 15, 100, 1, 0, 0, 0, 0},
    {OSDKIND_TEXT, OSDID_ZOOM, 0, kKey, 1, 64, 15, 32, 163, 0, 0, 0, 0},
    {OSDKIND_TEXT, OSDID_ADJUST_VALUE, OSDALIGN_RIGHT, kKey, 0, 30, 12, 140, 149, 0, 0, 0, 0},
    {OSDKIND_TEXT, OSDID_ADJUST_NAME, 0, kKey, 0, 115, 15, 28, 148, 0, 0, 0, 0},
    {OSDKIND_TEXT, OSDID_ADJUST_CHOICE, OSDALIGN_CENTER, kKey, 0, 160, 15, 8, 164, 0, 0, 0, 0},
    {OSDKIND_TEXT, OSDID_FRAME_INDEX, OSDALIGN_RIGHT, kKey, 0, 40, 15, 110, 163, 0, 0, 0, 0},
    {OSDKIND_BAR, OSDID_ADJUST_BAR, 0, kKey, 0, 135, 12, 20, 165, 0, 0, 0, 0},
};

// In the order of the image rows above, not of the resource numbers: 1617 stands before 1614
// because the flash comes before the adjust icon.
const OSDIMAGEDESC kOsdImages[OSD_IMAGE_ROWS] = {
    {1609, 1, 5, 0}, {1610, 1, 2, 0}, {1611, 1, 2, 0}, {1617, 1, 2, 0},
    {1614, 1, 1, 0}, {1615, 1, 1, 0}, {1616, 1, 1, 0},
};

// These follow the text rows above, from OSDID_SIZE with "640X480" to OSDID_FRAME_INDEX with
// "(1/1)". Glyph resource 0 has them drawn with the font; weight 8 means 800.
const OSDTEXTDESC kOsdTexts[OSD_TEXT_ROWS] = {
    {0, 1, 0, 0, 0, nullptr, 10, 8, 0, kFace, kText, u"640X480"},
    {0, 1, 0, 0, 0, nullptr, 10, 8, 0, kFace, kText, u"0"},
    {0, 1, 0, 0, 0, nullptr, 10, 8, 0, kFace, kText, u"1x"},
    {0, 1, 0, 0, 0, nullptr, 10, 8, 0, kFace, kText, u"000"},
    {0, 1, 0, 0, 0, nullptr, 10, 8, 0, kFace, kText, u"Exposure Time"},
    {0, 1, 0, 0, 0, nullptr, 10, 8, 0, kFace, kText, u"Auto"},
    {0, 1, 0, 0, 0, nullptr, 10, 8, 0, kFace, kText, u"(1/1)"},
};

// The colour is the main window's to set before the list is made.
const OSDBARDESC kOsdBars[OSD_BAR_ROWS] = {{0, 0}};
