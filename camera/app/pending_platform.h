// Handset calls the program uses that the platform layer does not offer yet.
// The build asks the layer's headers for each one (camera/CMakeLists.txt);
// only a call they lack is declared here and given the program's own
// stand-in, so the day the layer offers it, its real body is the only one.
#pragma once

#include "handset/handset.h"

#if CAMDECK_PENDING_SHGETSPECIALFOLDERPATH
#ifndef CSIDL_PERSONAL
#define CSIDL_PERSONAL 0x0005
#endif
// Honours CSIDL_PERSONAL ("\My Documents", made when create is TRUE).
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);
#endif

#if CAMDECK_PENDING_GETSYSTEMDEFAULTLANGID
// English (0x0409).
LANGID GetSystemDefaultLangID();
#endif

#if CAMDECK_PENDING_LOADICONW
// No icons yet: NULL, and the class goes without one.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
#endif
