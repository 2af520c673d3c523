// The viewer library's exports and facade until the library is built: no
// viewer is made, which the program handles as a viewer that could not be
// created; a facade without its window object answers every operation with
// 0. Linked with the pending bodies (not part of camdeck_app), so that the
// main window's tests can link their recording facade instead.
#include "viewer/media_viewer.h"

CMediaViewer *CreateMediaViewer() { return nullptr; }

void DestroyMediaViewer(CMediaViewer *viewer) { (void)viewer; }

CMediaViewer::CMediaViewer() : m_window(nullptr) {}
CMediaViewer::~CMediaViewer() {}
BOOL CMediaViewer::SetBitmap(HBITMAP, int, int) { return 0; }
BOOL CMediaViewer::SetFile(const WCHAR *) { return 0; }
BOOL CMediaViewer::SetVideo(BOOL) { return 0; }
BOOL CMediaViewer::SetCaption(const WCHAR *) { return 0; }
BOOL CMediaViewer::SetRegistryKey(const WCHAR *) { return 0; }
BOOL CMediaViewer::Show(HWND) { return 0; }
BOOL CMediaViewer::Close() { return 0; }
BOOL CMediaViewer::SetSize(int, int) { return 0; }
BOOL CMediaViewer::SetZoom(double, double) { return 0; }
BOOL CMediaViewer::SetImagePath(const WCHAR *) { return 0; }
BOOL CMediaViewer::SetTitleFont(const WCHAR *, UINT, UINT, UINT, COLORREF) { return 0; }
BOOL CMediaViewer::SetTextFont(const WCHAR *, UINT, UINT, UINT, COLORREF) { return 0; }
BOOL CMediaViewer::SetBackColor(COLORREF) { return 0; }
BOOL CMediaViewer::ShowWithMenu105(HWND) { return 0; }
BOOL CMediaViewer::ShowWithMenu106(HWND) { return 0; }
