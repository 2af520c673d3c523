// The registry editor's text export format, as the hive is stored:
//   Windows Registry Editor Version 5.00
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Qel]
//   @="default"   "text"="a \"quoted\" C:\\path"   "n"=dword:0000000a
//   "b"=hex:01,02   "m"=hex(7):61,00,00,00,00,00   "x"=hex(1):61,00
// A value that the plain forms cannot hold exactly (a REG_SZ without its NUL,
// a DWORD of another size, control characters) is written as hex(type).
#pragma once

#include <string>
#include <string_view>

#include "platform/registry/hive.h"

namespace handset::registry {

// The whole hive as text (UTF-8): keys depth first in their order, values in
// theirs, so a reload enumerates alike.
std::string FormatHive(const Hive &hive);

// Merges text (UTF-8, or UTF-16 with its byte-order mark) into hive.
// ERROR_SUCCESS, or ERROR_INVALID_DATA with *badLine the 1-based line.
DWORD ParseRegText(std::string_view text, Hive *hive, int *badLine);

} // namespace handset::registry
