// The media viewer's public face: two plain exports, the facade they hand
// out, and the two messages the viewer sends to the window it was shown for.
// One viewer per process; everything runs on the host's user-interface thread.
#pragma once

#include "handset/module.h"
#include "handset/types.h"

// Sent (SendMessageW, 0, 0) when a command needs the file while the viewer
// has none: the host finishes writing it and calls SetFile during the send.
#define WM_VIEWER_NEEDFILE 0x464u   // WM_USER + 100
// Posted (or sent after the gallery start) when the viewer wants to close:
// wParam the bitmap given to SetBitmap, lParam the pointer given to SetFile.
// The host calls Close and keeps the facade for the next review.
#define WM_VIEWER_CLOSE 0x4C8u      // WM_USER + 200

class CMediaViewerWnd;

// Each operation forwards to the viewer's window object and returns its
// result; without a window object (its allocation failed) each returns 0.
// The slot order is fixed: hosts call through the table.
class CMediaViewer {
public:
    // Made and destroyed only by the viewer library: the constructor makes
    // the window object. No virtual destructor: DestroyMediaViewer destroys
    // the facade as exactly this type. Hosts call every operation through the
    // table (the class is not final), so a host links without the library's
    // bodies.
    CMediaViewer();
    ~CMediaViewer();
    CMediaViewer(const CMediaViewer &) = delete;
    CMediaViewer &operator=(const CMediaViewer &) = delete;

    // An in-memory picture shown instead of the file (NULL: none); the codes
    // seed the status and state texts (-1: none). The bitmap stays the host's.
    virtual BOOL SetBitmap(HBITMAP bitmap, int statusCode, int stateCode);
    // Copies the path (NULL gives "") and keeps the pointer for WM_VIEWER_CLOSE.
    virtual BOOL SetFile(const WCHAR *path);
    // The kind of display to make when the path is empty.
    virtual BOOL SetVideo(BOOL video);
    // The window caption; also the caption of the viewer's message boxes.
    virtual BOOL SetCaption(const WCHAR *text);
    // Key under HKEY_LOCAL_MACHINE below which shell extension handlers live.
    virtual BOOL SetRegistryKey(const WCHAR *key);
    // Shows the viewer for host with soft-key bar 101.
    virtual BOOL Show(HWND host);
    // Closes the window and releases the display; settings stay.
    virtual BOOL Close();
    virtual BOOL SetSize(int width, int height);
    // Zoom limits; 0 and nothing changed unless a <= 25.0 and b >= 0.005.
    virtual BOOL SetZoom(double a, double b);
    // The picture drawn behind the information card (NULL gives "").
    virtual BOOL SetImagePath(const WCHAR *path);
    // Fonts of the information card: face (NULL keeps it), height, weight,
    // gap below the line, colour.
    virtual BOOL SetTitleFont(const WCHAR *face, UINT height, UINT weight, UINT gap, COLORREF colour);
    virtual BOOL SetTextFont(const WCHAR *face, UINT height, UINT weight, UINT gap, COLORREF colour);
    virtual BOOL SetBackColor(COLORREF colour);
    // Show with soft-key bar 105, or 106 (Play hidden for media that cannot play).
    virtual BOOL ShowWithMenu105(HWND host);
    virtual BOOL ShowWithMenu106(HWND host);

private:
    CMediaViewerWnd *m_window;
};

#define VIEWPANE_API extern "C" HANDSET_EXPORT

// The facade with its window object; NULL when it cannot be allocated (a
// facade whose window object failed is still returned).
VIEWPANE_API CMediaViewer *CreateMediaViewer();
// NULL does nothing; the host calls Close before.
VIEWPANE_API void DestroyMediaViewer(CMediaViewer *viewer);
