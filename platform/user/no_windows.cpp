// The two window queries the message box's callers make, until windows exist.
#include "handset/user.h"

BOOL IsWindow(HWND) { return FALSE; }

HWND GetActiveWindow() { return nullptr; }
