// The error message box of all the system's own code.
#pragma once

#include "handset/types.h"

class CYxException;

// Shows textId's string (46001 when it has none), a line with detailId's
// string when it has one, formatted with the arguments; a line of code1,
// code2, code3 when code1 is non-zero; a line with ex's text when ex is
// given. Owner: hwnd, or the active window when hwnd is null or gone. Type 0
// becomes an exclamation box with OK; abort/retry/ignore becomes
// retry/cancel. The caption is the module's. Returns MessageBoxW's result.
int ShowErrorMessage(HWND hwnd, UINT textId, UINT detailId, UINT mbType, DWORD code1, DWORD code2,
                     DWORD code3, CYxException *ex, ...);
