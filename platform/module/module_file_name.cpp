// GetModuleFileNameW: a module's handset path is where the device shows it
// (the ROM folder "\Windows", or the card when programs run from there).
#include <algorithm>

#include "handset/device.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/module.h"
#include "module_table.h"
#include "process_handles.h"

namespace {

// The handset path a module or program shows: a process handle names that
// program's executable; a program started at a registered path is there.
bool HandsetPathOf(HMODULE module, std::u16string &path)
{
    // A module instance is no handle: the failed look-up leaves no trace.
    const DWORD lastError = GetLastError();
    if (handset::ipc::ProcessHandlePath(reinterpret_cast<HANDLE>(module), &path))
        return true;
    SetLastError(lastError);
    handset::module::ModuleRecord record;
    if (!handset::module::ModuleTable::Get().FindByInstance(module, record))
        return false;
    if (record.kind == handset::module::ModuleKind::Program) {
        path = handset::ipc::StartedAsPath();
        if (!path.empty())
            return true;
    }
    path = handset::device::ModuleHandsetPath(record.handsetName);
    return true;
}

} // namespace

// Honours NULL (the executable), the instance of every loaded module and a
// process handle from CreateProcessW or OpenProcess.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    std::u16string path;
    if (!HandsetPathOf(module, path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() + 1 > size) {
        std::copy_n(path.begin(), size - 1, fileName);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(path.begin(), path.end(), fileName);
    fileName[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}
