// The HTML view: the handset's HTML control for the subset an About page
// writes. A program loads "htmlview.dll", calls its InitHTMLControl with its
// instance (which registers the class "DISPLAYCLASS") and creates the control
// as a child window.
//
// Renders html, body, center, font size=1..7, b, br, a href and img src, with
// the usual named and numeric entities; other tags are ignored. Text is
// word-wrapped in the System face scaled by the font size (3 = normal). The
// control has no child windows and leaves GWL_USERDATA free.
#pragma once

#include "handset/dialogs.h"
#include "handset/types.h"
#include "handset/user.h"

#define WC_HTMLW u"DISPLAYCLASS"
#define WC_HTML WC_HTMLW

// The library's one entry: registers the class for the program. TRUE when the
// class is there (also when it already was).
using InitHTMLControlProc = BOOL (*)(HINSTANCE instance);
#define HTMLVIEW_INIT_NAME u"InitHTMLControl"

// Messages. WM_SETTEXT("") clears the source as well.
#define DTM_ADDTEXT (WM_USER + 101)
// wParam 0 (HTML), lParam the text: appends it to the source.
#define DTM_ADDTEXTW (WM_USER + 102)
// lParam INLINEIMAGEINFO*: the picture of that cookie.
#define DTM_SETIMAGE (WM_USER + 103)
// Lays the source out, paints, and asks for its pictures (NM_INLINE_IMAGE).
#define DTM_ENDOFSOURCE (WM_USER + 104)
// lParam the cookie: that picture failed and stays a frame.
#define DTM_IMAGEFAIL (WM_USER + 109)
// wParam 0, lParam the target: recorded; nothing is loaded.
#define DTM_NAVIGATE (WM_USER + 120)
// Accepted; the text keeps the screen's monochrome quality.
#define DTM_ENABLECLEARTYPE (WM_USER + 122)

// Notifications to the parent (WM_NOTIFY with NM_HTMLVIEW).
#define NM_HOTSPOT (WM_USER + 101)
#define NM_INLINE_IMAGE (WM_USER + 102)

struct NM_HTMLVIEW {
    NMHDR hdr;
    LPCWSTR szTarget;  // NM_HOTSPOT: the link's href; NM_INLINE_IMAGE: the img src
    LPCWSTR szData;
    DWORD dwCookie;    // NM_INLINE_IMAGE: the cookie DTM_SETIMAGE and DTM_IMAGEFAIL name
    LPCWSTR szExInfo;
};

struct INLINEIMAGEINFO {
    DWORD dwCookie;
    int iOrigHeight;
    int iOrigWidth;
    HBITMAP hbm;
    BOOL bOwnBitmap;  // TRUE: the control deletes the bitmap when done; FALSE: the caller keeps it
};
