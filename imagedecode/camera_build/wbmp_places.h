// The camera program's places of the WBMP decoder's errors (component 38019,
// place 1). Its allocation raises its own 46040 with codes 0, so the three
// buffer places only name the sites.
#pragma once

#include "handset/types.h"

namespace pixread::wbmp_places {

constexpr DWORD kType = 175;
constexpr DWORD kFixedHeader = 179;
constexpr DWORD kSize = 185;
constexpr DWORD kFileSize = 190;
constexpr DWORD kColumnMap = 213;
constexpr DWORD kRowMap = 219;
constexpr DWORD kRowBuffer = 225;

} // namespace pixread::wbmp_places
