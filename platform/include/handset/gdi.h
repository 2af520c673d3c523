// Drawing: device contexts, bitmaps and DIB sections, blits, pens, brushes,
// palettes, rectangles, fonts and text, system colours and the display
// escapes. Every surface is RGB565 on the screen side; memory DCs draw into
// the bitmap selected into them. GDI handles are their own handle space (not
// kernel handles); CloseHandle does not take them.
#pragma once

#include "handset/types.h"

// ---- Records ---------------------------------------------------------------

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
using LPBITMAPINFOHEADER = BITMAPINFOHEADER *;

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);
using LPBITMAPINFO = BITMAPINFO *;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);

#define LF_FACESIZE 32
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92);
using LOGFONT = LOGFONTW;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);
using TEXTMETRIC = TEXTMETRICW;

// Output of the GETRAWFRAMEBUFFER escape.
struct RawFrameBufferInfo {
    WORD wFormat;
    WORD wBPP;
    void *pFramePointer;
    int cxStride;
    int cyStride;
    int cxPixels;
    int cyPixels;
};
#define RAW_FRAME_BUFFER_INFO_SIZE32 24   // the record's size in a 32-bit build, which callers pass

// Output of the GETGXINFO escape.
struct GXDeviceInfo {
    LONG idVersion;
    void *pvFrameBuffer;
    DWORD cbStride;
    DWORD cxWidth;
    DWORD cyHeight;
    DWORD cBPP;
    DWORD ffFormat;
    BYTE Unused[132 - 7 * 4];
};
#define GX_DEVICE_INFO_SIZE32 132

// ---- Constants ---------------------------------------------------------------

// Object types (GetCurrentObject).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15

// Bitmaps.
#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Raster operations.
#define SRCCOPY 0x00CC0020u

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Pens.
#define PS_SOLID 0
#define PS_NULL 5

// Region kinds (the clip calls' results).
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu

// Fonts.
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define GB2312_CHARSET 134
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

// DrawTextW formats.
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_NOCLIP 0x00000100u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u

// ExtTextOutW options.
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u

// GetDeviceCaps.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// System colours: the index flag marks them, as the handset's headers do;
// the plain indexes are accepted too.
#define SYS_COLOR_INDEX_FLAG 0x40000000
#define COLOR_MENU (4 | SYS_COLOR_INDEX_FLAG)
#define COLOR_WINDOW (5 | SYS_COLOR_INDEX_FLAG)
#define COLOR_WINDOWTEXT (8 | SYS_COLOR_INDEX_FLAG)
#define COLOR_HIGHLIGHT (13 | SYS_COLOR_INDEX_FLAG)
#define COLOR_HIGHLIGHTTEXT (14 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BTNFACE (15 | SYS_COLOR_INDEX_FLAG)
#define COLOR_GRAYTEXT (17 | SYS_COLOR_INDEX_FLAG)

// Display escapes and what they report.
#define GETGXINFO 0x00020000
#define GETRAWFRAMEBUFFER 0x00020001
#define FORMAT_565 1
#define FORMAT_555 2
#define FORMAT_OTHER 3
#define kfLandscape 0x8
#define kfPalette 0x10
#define kfDirect 0x20
#define kfDirect555 0x40
#define kfDirect565 0x80
#define kfDirect888 0x100
#define kfDirect444 0x200
#define kfDirectInverted 0x400

// ---- Device contexts ---------------------------------------------------------

// A window's DC (through the window system) or, for NULL, the screen's. Fresh
// state each time: 1-px black pen, white brush, system font, OPAQUE, white
// background, black text, origin (0,0). NULL when the window is not valid or
// no screen exists.
HANDSET_API HDC GetDC(HWND window);
// Releases a DC from GetDC: 1, else 0.
HANDSET_API int ReleaseDC(HWND window, HDC dc);
// A memory DC (the argument NULL or any DC); its bitmap is a 1x1 stock bitmap
// until one is selected.
HANDSET_API HDC CreateCompatibleDC(HDC dc);
// Memory DCs only.
HANDSET_API BOOL DeleteDC(HDC dc);
// Pens, brushes, fonts, bitmaps (memory DCs only); palettes go through
// SelectPalette. Returns the previous object.
HANDSET_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Pens, brushes, fonts, palettes, bitmaps: TRUE. Stock objects are kept. An
// object still selected into a DC lives on until it is deselected.
HANDSET_API BOOL DeleteObject(HGDIOBJ object);
// The stock objects above.
HANDSET_API HGDIOBJ GetStockObject(int object);
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_PAL.
HANDSET_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Bitmaps (BITMAP, or DIBSECTION for a DIB section when the buffer holds
// one), fonts (LOGFONTW), palettes (their entry count as a WORD). A NULL buffer
// asks for the size.
HANDSET_API int GetObjectW(HGDIOBJ object, int bufferSize, LPVOID buffer);
// Saves the selected objects, colours, modes, origin, clip and position.
HANDSET_API int SaveDC(HDC dc);
// A level from SaveDC, or a negative count back from the latest.
HANDSET_API BOOL RestoreDC(HDC dc, int savedDc);
// HORZRES, VERTRES (the screen's size), BITSPIXEL 16, PLANES 1,
// LOGPIXELSX/LOGPIXELSY 96.
HANDSET_API int GetDeviceCaps(HDC dc, int index);

// ---- Coordinates and clipping ----------------------------------------------

HANDSET_API BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
HANDSET_API BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
// Logical coordinates at the time of the call; the region kind results.
HANDSET_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
HANDSET_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

// ---- Bitmaps -----------------------------------------------------------------

// 40-byte header, 8, 16 or 24 bits, top-down (negative height) or bottom-up,
// BI_RGB (555 at 16 bits) or BI_BITFIELDS 565 at 16 bits; DIB_RGB_COLORS (an
// 8-bit section reads its colour table, biClrUsed entries or 256) or
// DIB_PAL_COLORS (no colour table is read; indices map through the palette
// selected into the DC the section is drawn from). No section handle. Rows
// padded to 4 bytes, pixels zero-filled. More than 256 MiB, or a size that
// does not fit, gives NULL with ERROR_NOT_ENOUGH_MEMORY.
HANDSET_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits,
                                     HANDLE section, DWORD offset);
// RGB565, whatever the DC; zero-filled.
HANDSET_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// ---- Blits -------------------------------------------------------------------

// SRCCOPY only. Rectangles are clipped to both bitmaps and to the destination's
// clip; colours convert (888 to 565 by truncation, 565 to 888 by bit
// replication, 8-bit through its colour table or the source DC's palette).
HANDSET_API BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                        int sourceY, DWORD rop);
// SRCCOPY, nearest neighbour, positive sizes.
HANDSET_API BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                            int sourceY, int sourceWidth, int sourceHeight, DWORD rop);
// The source is a DC or a bitmap; source pixels of the key colour are skipped
// (8-bit sources compare their palette colour). Stretches like StretchBlt.
HANDSET_API BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HANDLE source,
                                  int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                  COLORREF transparent);

// ---- Pens, brushes, filling --------------------------------------------------

HANDSET_API HBRUSH CreateSolidBrush(COLORREF colour);
// PS_SOLID of width 0 or 1, or PS_NULL.
HANDSET_API HPEN CreatePen(int style, int width, COLORREF colour);
// A brush, or a system colour index + 1 in its place.
HANDSET_API int FillRect(HDC dc, const RECT *rect, HBRUSH brush);
// Current pen for the outline, current brush inside; right and bottom
// exclusive. With the null pen the filled area is one pixel smaller.
HANDSET_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
HANDSET_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Draws from the current position up to, not including, (x, y).
HANDSET_API BOOL LineTo(HDC dc, int x, int y);

// ---- Palettes ----------------------------------------------------------------

// Version 0x300, 1 to 256 entries.
HANDSET_API HPALETTE CreatePalette(const LOGPALETTE *palette);
HANDSET_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// The entry count of the selected palette (nothing changes on a 16-bit screen).
HANDSET_API UINT RealizePalette(HDC dc);
// Existing entries only; a NULL buffer asks for the count.
HANDSET_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries);

// ---- Rectangles --------------------------------------------------------------

HANDSET_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
HANDSET_API BOOL InflateRect(LPRECT rect, int dx, int dy);
HANDSET_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
// FALSE (and an empty result) when they do not meet.
HANDSET_API BOOL IntersectRect(LPRECT result, const RECT *a, const RECT *b);
HANDSET_API BOOL UnionRect(LPRECT result, const RECT *a, const RECT *b);
// The source less the subtracted rectangle when that is one rectangle, else
// the source itself.
HANDSET_API BOOL SubtractRect(LPRECT result, const RECT *source, const RECT *subtracted);
HANDSET_API BOOL IsRectEmpty(const RECT *rect);
HANDSET_API BOOL PtInRect(const RECT *rect, POINT point);

// ---- Fonts and text ----------------------------------------------------------

// lfHeight negative: character height; positive: cell height; 0: 12 pixels.
// lfWeight 600 and above: bold. lfCharSet 0, 1 or 134 (the same faces).
// lfQuality 0 and 3 monochrome, 4 and 5 grey antialiasing. lfFaceName "Nina"
// is DejaVu Sans Condensed, any other DejaVu Sans. No italic, underline,
// strike-out, width or rotation.
HANDSET_API HFONT CreateFontIndirectW(const LOGFONTW *font);
// DT_SINGLELINE, DT_VCENTER, DT_NOPREFIX, DT_LEFT, DT_CENTER, DT_RIGHT,
// DT_WORDBREAK, DT_CALCRECT; '&' marks the next character (underlined) unless
// DT_NOPREFIX. Clips to the rectangle; returns the text's height.
HANDSET_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
// (x, y) is the top left of the text; ETO_OPAQUE fills the rectangle with the
// background colour (also with no text), ETO_CLIPPED clips to it. No spacing
// array.
HANDSET_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count,
                             const int *spacing);
HANDSET_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
HANDSET_API BOOL GetTextMetricsW(HDC dc, TEXTMETRICW *metrics);
HANDSET_API int SetBkMode(HDC dc, int mode);
HANDSET_API COLORREF SetBkColor(HDC dc, COLORREF colour);
HANDSET_API COLORREF SetTextColor(HDC dc, COLORREF colour);

// ---- System colours ----------------------------------------------------------

// COLOR_MENU, COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_WINDOW,
// COLOR_WINDOWTEXT, COLOR_GRAYTEXT.
HANDSET_API DWORD GetSysColor(int index);
// A brush of that colour, owned by the system (DeleteObject keeps it).
HANDSET_API HBRUSH GetSysColorBrush(int index);

// ---- Escapes -----------------------------------------------------------------

// GETRAWFRAMEBUFFER (output RawFrameBufferInfo, 24 or native size) and
// GETGXINFO (output GXDeviceInfo, 132 or native size) on a window or screen
// DC: the program's RGB565 frame buffer, result 1. Other escapes: 0.
HANDSET_API int ExtEscape(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output);
