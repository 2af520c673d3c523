// From a handset library name to the host file that holds it: the test hook's
// names first, then the name table the build writes from the module
// declarations, then the plug-in folder.
#pragma once

#include <optional>
#include <string>

#include "handset/types.h"

namespace handset::module {

// The file part of a handset name ("\Windows\PIXREAD.DLL" -> "PIXREAD.DLL"),
// with ".dll" added when it has no extension.
std::u16string LibraryFileName(LPCWSTR name);

// The host library's path for a library file name, or nothing.
std::optional<std::string> HostLibraryPath(const std::u16string &fileName);

// The folder of libhandset.so, where the build puts every module.
const std::string &ModuleFolder();

void AddHookName(const std::u16string &fileName, const std::string &hostPath);
void RemoveHookName(const std::u16string &fileName);

} // namespace handset::module
