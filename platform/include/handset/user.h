// Windows and message boxes. For now only the message box, recorded by the
// test hook (handset/test/msgbox.h), and the two window queries it needs.
#pragma once

#include "handset/types.h"

// Message box types: buttons (low four bits), icon, default button, modality.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u
#define MB_MODEMASK 0x00003000u

// Dialog and message box answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Show commands (WinMain's last argument).
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

// Honours the button sets MB_OK ... MB_RETRYCANCEL, the icons, MB_DEFBUTTON1-3
// and the modality and foreground flags. Until the window system draws it, the
// box is recorded by the test hook, which answers it (the scripted answer, else
// the default button); without a hook it is printed on standard error and
// answered with the default button.
HANDSET_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// No windows exist yet: FALSE for every handle.
HANDSET_API BOOL IsWindow(HWND window);
// No windows exist yet: NULL.
HANDSET_API HWND GetActiveWindow();

// ===========================================================================
// The window system: classes, windows, messages, timers, painting, focus and
// activation, keys, the screen's metrics and windows between programs.
// Each call says in one line which subset it honours; anything else fails
// loudly (error result, last error, an assertion in debug builds).
// ===========================================================================

using WNDPROC = LRESULT(CALLBACK *)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK *)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL(CALLBACK *)(HWND, LPARAM);

// ---- Messages ----
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SYSCOLORCHANGE 0x0015u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETTINGCHANGE 0x001Au
#define WM_CANCELMODE 0x001Fu
#define WM_SETCURSOR 0x0020u
#define WM_GETMINMAXINFO 0x0024u
#define WM_DRAWITEM 0x002Bu
#define WM_MEASUREITEM 0x002Cu
#define WM_DELETEITEM 0x002Du
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_COMPAREITEM 0x0039u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_COPYDATA 0x004Au
#define WM_NOTIFY 0x004Eu
#define WM_HELP 0x0053u
#define WM_STYLECHANGING 0x007Cu
#define WM_STYLECHANGED 0x007Du
#define WM_GETICON 0x007Fu
#define WM_SETICON 0x0080u
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_NCCALCSIZE 0x0083u
#define WM_NCACTIVATE 0x0086u
#define WM_GETDLGCODE 0x0087u
#define WM_KEYFIRST 0x0100u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_DEADCHAR 0x0103u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_SYSDEADCHAR 0x0107u
#define WM_KEYLAST 0x0108u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_INITMENUPOPUP 0x0117u
#define WM_MENUSELECT 0x011Fu
#define WM_ENTERIDLE 0x0121u
#define WM_MOUSEFIRST 0x0200u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_MOUSEWHEEL 0x020Au
#define WM_MOUSELAST 0x020Au
#define WM_ENTERMENULOOP 0x0211u
#define WM_EXITMENULOOP 0x0212u
#define WM_HOTKEY 0x0312u
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// WM_ACTIVATE's low word.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// ---- Records ----
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG *;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
using WNDCLASS = WNDCLASSW;

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW *;
using CREATESTRUCT = CREATESTRUCTW;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT *;

// Travels between programs as dwData, cbData and the bytes (see SendMessageW).
struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    PVOID lpData;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT *;

// ---- Class and window styles ----
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u

#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_NODRAG 0x40000000u
#define WS_EX_CAPTIONOKBTN 0x80000000u

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// ---- Window longs (pointer-sized here, for procedures and object pointers) ----
#define GWL_WNDPROC (-4)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)

// ---- Positions and show commands ----
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))
#define HWND_BROADCAST (reinterpret_cast<HWND>(0xFFFF))

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOOWNERZORDER 0x0200u

#define SW_SHOWNOACTIVATE 4
#define SW_SHOWNA 8

#define GW_HWNDFIRST 0u
#define GW_HWNDLAST 1u
#define GW_HWNDNEXT 2u
#define GW_HWNDPREV 3u
#define GW_OWNER 4u
#define GW_CHILD 5u

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// ---- Keys ----
#define VK_BACK 0x08u
#define VK_TAB 0x09u
#define VK_RETURN 0x0Du
#define VK_ESCAPE 0x1Bu
#define VK_SPACE 0x20u
#define VK_LEFT 0x25u
#define VK_UP 0x26u
#define VK_RIGHT 0x27u
#define VK_DOWN 0x28u
#define VK_F1 0x70u
#define VK_F2 0x71u
#define VK_F3 0x72u
#define VK_F4 0x73u
#define VK_F5 0x74u
#define VK_F6 0x75u
#define VK_F7 0x76u
#define VK_F8 0x77u
#define VK_F9 0x78u
#define VK_F10 0x79u
#define VK_F11 0x7Au
#define VK_F12 0x7Bu
#define VK_F18 0x81u
// The keypad under the handset's own names.
#define VK_TSOFT1 VK_F1
#define VK_TSOFT2 VK_F2
#define VK_TUP VK_UP
#define VK_TDOWN VK_DOWN
#define VK_TLEFT VK_LEFT
#define VK_TRIGHT VK_RIGHT
#define VK_TACTION VK_RETURN
#define VK_TBACK VK_ESCAPE
#define VK_TSTAR VK_F8
#define VK_TPOUND VK_F9
#define VK_TPOWER VK_F18

#define MOD_ALT 0x0001u
#define MOD_CONTROL 0x0002u
#define MOD_SHIFT 0x0004u
#define MOD_WIN 0x0008u
#define MOD_KEYUP 0x1000u

// ---- Screen metrics ----
#define SPI_GETWORKAREA 48u
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

// ---- Classes ----
// Honours: style CS_HREDRAW | CS_VREDRAW (CS_DBLCLKS accepted), no extra
// bytes, procedure, instance, icon, cursor (ignored), brush (a brush handle or
// COLOR_x + 1), no menu. Per program; names case-insensitive; a second
// registration fails with ERROR_CLASS_ALREADY_EXISTS. The result is an atom.
HANDSET_API ATOM RegisterClassW(const WNDCLASSW *windowClass);
// Fails with ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
HANDSET_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Answers for other programs' windows too.
HANDSET_API int GetClassNameW(HWND window, LPWSTR className, int maxCount);

// ---- Windows ----
// Honours the styles above (WS_VSCROLL stored, control styles passed on), the
// extended styles above (stored), CW_USEDEFAULT for a top-level window (the
// work area), a parent (WS_CHILD or a parent without WS_POPUP makes a child;
// WS_POPUP with a parent makes an owned top-level window), a child id in menu.
// WM_NCCREATE returning FALSE or WM_CREATE returning -1 aborts (NULL).
HANDSET_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                 int x, int y, int width, int height, HWND parent, HMENU menu,
                                 HINSTANCE instance, LPVOID param);
HANDSET_API HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                               int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                               LPVOID param);
// On the window's own thread, also inside its own handler or a modal loop
// running for it: WM_DESTROY and WM_NCDESTROY to it, its owned windows and its
// children; IsWindow FALSE once it returns; its queued messages dropped.
HANDSET_API BOOL DestroyWindow(HWND window);

// Honours GWL_WNDPROC (returns the previous procedure), GWL_USERDATA,
// GWL_STYLE, GWL_EXSTYLE, GWL_ID. Pointer-sized values.
HANDSET_API LONG_PTR GetWindowLongW(HWND window, int index);
HANDSET_API LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value);
HANDSET_API LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam);
// WM_CLOSE destroys; WM_PAINT validates; WM_ERASEBKGND fills with the class
// brush (1, or 0 without one); WM_NCACTIVATE TRUE; WM_ACTIVATE focuses the
// activated window; WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH; anything else 0.
HANDSET_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Through WM_SETTEXT / WM_GETTEXT for this program's windows; other programs'
// windows answer from the device's record of their titles.
HANDSET_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
HANDSET_API int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
HANDSET_API int GetWindowTextLengthW(HWND window);

// Screen coordinates; no non-client areas, so the client area is the window.
HANDSET_API BOOL GetWindowRect(HWND window, LPRECT rect);
HANDSET_API BOOL GetClientRect(HWND window, LPRECT rect);
// Honours HWND_TOP, HWND_BOTTOM or a window to go behind, and SWP_NOZORDER,
// SWP_NOACTIVATE, SWP_NOOWNERZORDER, SWP_NOMOVE, SWP_NOSIZE, SWP_SHOWWINDOW,
// SWP_HIDEWINDOW, SWP_NOREDRAW.
HANDSET_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
HANDSET_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Honours SW_HIDE, SW_SHOW and SW_SHOWNORMAL (both activate a top-level
// window), SW_SHOWNOACTIVATE and SW_SHOWNA. Returns whether it was visible.
HANDSET_API BOOL ShowWindow(HWND window, int command);
HANDSET_API BOOL IsWindowVisible(HWND window);
// Returns whether it was disabled before.
HANDSET_API BOOL EnableWindow(HWND window, BOOL enable);
HANDSET_API BOOL IsWindowEnabled(HWND window);
HANDSET_API BOOL ClientToScreen(HWND window, LPPOINT point);
HANDSET_API BOOL ScreenToClient(HWND window, LPPOINT point);
// NULL stands for the screen. Returns the offset as MAKELONG(dx, dy).
HANDSET_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

// The parent of a child, the owner of an owned window, else NULL.
HANDSET_API HWND GetParent(HWND window);
// Honours GW_CHILD, GW_HWNDNEXT, GW_HWNDPREV, GW_HWNDFIRST, GW_HWNDLAST,
// GW_OWNER. Top-level windows: the device's order, the front program first.
HANDSET_API HWND GetWindow(HWND window, UINT command);
// Every top-level window of the device, top first.
HANDSET_API BOOL EnumWindows(WNDENUMPROC callback, LPARAM param);
// Every descendant of this program's window, depth first in Z order.
HANDSET_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);
// Top-level windows of the device by class and title (any case; NULL matches
// any), the front program first.
HANDSET_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
// The thread that made the window; the process id when asked.
HANDSET_API DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
HANDSET_API HWND GetDlgItem(HWND parent, int id);
HANDSET_API int GetDlgCtrlID(HWND window);

// ---- Messages ----
// Any thread; a window of another program takes plain messages (numbers in
// wParam and lParam); WM_COPYDATA cannot be posted (ERROR_MESSAGE_SYNC_ONLY).
HANDSET_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// To any live thread, also one that has not asked for a message yet.
HANDSET_API BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
HANDSET_API void PostQuitMessage(int exitCode);
// Same thread: the procedure at once. Another thread: runs there when it gets
// or peeks messages, waits in a send or runs a modal loop; the sender serves
// sends to itself meanwhile. No time-out. Another program: plain messages and
// WM_COPYDATA (its bytes copied, two zero bytes after them, lpData NULL for
// none, at most 1 MiB). An invalid receiver gives 0.
HANDSET_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// window: NULL (all of the thread's, and thread messages) or one window (and
// its children). Ranges inclusive; 0, 0 takes everything. 0 on WM_QUIT, -1
// for a bad window. Order: sends from other threads, posted messages, input,
// WM_QUIT, WM_PAINT, WM_TIMER.
HANDSET_API BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
// Honours PM_NOREMOVE and PM_REMOVE (PM_NOYIELD accepted).
HANDSET_API BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// WM_CHAR for the keypad's digits, '*', '#', action (13) and Back (27).
HANDSET_API BOOL TranslateMessage(const MSG *message);
// WM_TIMER with lParam 0 goes to the window procedure.
HANDSET_API LRESULT DispatchMessageW(const MSG *message);

// ---- Timers ----
// Honours a window of the calling thread and a NULL procedure. The same id
// replaces the timer. One WM_TIMER pending at most; on the device clock.
HANDSET_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
// An unknown id is harmless; WM_TIMER messages posted by PostMessageW stay.
HANDSET_API BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Painting ----
// NULL rectangle: the whole client area; an empty one adds nothing. Another
// program's window is invalidated in its program.
HANDSET_API BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase);
HANDSET_API BOOL ValidateRect(HWND window, const RECT *rect);
// WM_PAINT at once when the update region is not empty (across threads and
// programs too); may nest.
HANDSET_API BOOL UpdateWindow(HWND window);
// The DC is clipped to the update region and the visible region; rcPaint is
// their bounding box; WM_ERASEBKGND first when asked.
HANDSET_API HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
HANDSET_API BOOL EndPaint(HWND window, const PAINTSTRUCT *paint);
HANDSET_API BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

// ---- Focus, activation, foreground ----
// The device's foreground window, from any thread.
HANDSET_API HWND GetForegroundWindow();
// h | 1: h and its owned windows come to the top and its last active
// enabled owned window becomes foreground. A window of another program comes
// to front with activation messages in both programs.
HANDSET_API BOOL SetForegroundWindow(HWND window);
HANDSET_API HWND SetActiveWindow(HWND window);
HANDSET_API HWND SetFocus(HWND window);
HANDSET_API HWND GetFocus();

// ---- Screen ----
// Honours SPI_GETWORKAREA.
HANDSET_API BOOL SystemParametersInfoW(UINT action, UINT param, PVOID value, UINT winIni);
// Honours SM_CXSCREEN and SM_CYSCREEN.
HANDSET_API int GetSystemMetrics(int index);

// ---- Icons and cursors ----
#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
// Honours an ICON resource of a module by id (the .ico file: 1, 4, 8, 24 or
// 32 bits with its mask; the picture nearest 32 x 32).
HANDSET_API HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HANDSET_API BOOL DestroyIcon(HICON icon);
// Honours the icon's own size (0 or its size), no step or brush, DI_NORMAL.
HANDSET_API BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH background,
                            UINT flags);
// Honours NULL with IDC_WAIT or IDC_ARROW. Nothing draws a cursor here;
// SetCursor returns the previous one.
HANDSET_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HANDSET_API HCURSOR SetCursor(HCURSOR cursor);
