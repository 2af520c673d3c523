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
