// Which host executable a program's handset path starts: the device's
// registrations (".handset/programs"), and the ROM folder's entries.
#pragma once

#include <string>

#include "handset/types.h"

namespace handset::ipc {

bool RegisterProgramPath(const std::u16string &handsetPath, const std::string &hostFile, std::string *error);
// FALSE with ERROR_FILE_NOT_FOUND when the path starts nothing (unregistered,
// or its file is gone, as with a pulled card).
bool HostFileOf(const std::u16string &handsetPath, std::string *hostFile);

} // namespace handset::ipc
