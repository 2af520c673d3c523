// GetModuleFileNameW: a module's handset path is where the device shows it
// (the ROM folder "\Windows", or the card when programs run from there).
#include <algorithm>

#include "handset/device.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/module.h"
#include "module_table.h"

// Honours NULL (the executable) and the instance of every loaded module.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    handset::module::ModuleRecord record;
    if (!handset::module::ModuleTable::Get().FindByInstance(module, record)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string path = handset::device::ModuleHandsetPath(record.handsetName);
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
