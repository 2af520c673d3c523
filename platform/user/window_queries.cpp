// The two window queries that every caller of the message box makes.
#include "wm_state.h"

BOOL IsWindow(HWND window) { return handset::user::IsWindowHandle(window) ? TRUE : FALSE; }

HWND GetActiveWindow() { return handset::user::ActiveWindowOfThisThread(); }
