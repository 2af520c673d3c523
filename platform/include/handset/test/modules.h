// Test hooks for modules: extra library names (fake optional libraries), the
// reference counts and the attach hook calls.
#pragma once

#include <string>
#include <vector>

#include "handset/types.h"

namespace handset::test {

// LoadLibraryW then maps handsetName (any case, folder ignored) to the host
// library at hostPath, before the name table. A relative hostPath is taken in
// the folder of the built modules.
HANDSET_API void AddLibraryName(LPCWSTR handsetName, const std::string &hostPath);
HANDSET_API void RemoveLibraryName(LPCWSTR handsetName);

// The folder the built modules are in (that of libhandset.so).
HANDSET_API std::string ModuleFolder();

// LoadLibraryW references of a loaded library; 0 for one not loaded.
HANDSET_API int LibraryReferences(HMODULE module);

// Each call of a library's DllMain, in order, since the last clear.
struct AttachHookCall {
    std::u16string handsetName;
    HINSTANCE instance;
    DWORD reason;
    bool linked; // reserved was non-NULL
    BOOL result;
};
HANDSET_API std::vector<AttachHookCall> AttachHookCalls();
HANDSET_API void ClearAttachHookCalls();

} // namespace handset::test
