// Pixread's places of the WBMP decoder's errors (component 38019, place 1).
#pragma once

#include "handset/types.h"

namespace pixread::wbmp_places {

constexpr DWORD kType = 183;          // type not 0
constexpr DWORD kFixedHeader = 187;   // a bit of 0x9F in the fixed header
constexpr DWORD kSize = 193;          // width or height 0
constexpr DWORD kFileSize = 198;      // the file does not end after the rows
constexpr DWORD kColumnMap = 221;
constexpr DWORD kRowMap = 227;
constexpr DWORD kRowBuffer = 233;

} // namespace pixread::wbmp_places
