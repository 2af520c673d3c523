// GetModuleHandleW, LoadLibraryW, GetProcAddressW and FreeLibrary over the
// host's dynamic loader.
#include <dlfcn.h>

#include <cstdlib>

#include "handset/errors.h"
#include "handset/diag.h"
#include "handset/kernel.h"
#include "handset/module.h"
#include "handset/text.h"
#include "module_table.h"
#include "name_table.h"

using handset::module::ModuleRecord;
using handset::module::ModuleTable;

namespace {

std::string Canonical(const std::string &path)
{
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// Attaches what the last dlopen brought in, dependencies first. On a refusal
// detaches again what this load attached and returns false.
bool AttachNewLibraries()
{
    std::vector<ModuleRecord> attachedNow;
    for (const auto &record : ModuleTable::Get().Unattached()) {
        if (handset::module::CallAttachHook(record, DLL_PROCESS_ATTACH,
                                            record.linked ? reinterpret_cast<LPVOID>(1) : nullptr)) {
            attachedNow.push_back(record);
            continue;
        }
        // As the handset does for a refused attach: the detach call follows.
        handset::module::CallAttachHook(record, DLL_PROCESS_DETACH, nullptr);
        handset::DebugLog("LoadLibraryW: the attach hook of %s refused",
                          handset::text::ToUtf8(record.handsetName).c_str());
        for (auto it = attachedNow.rbegin(); it != attachedNow.rend(); ++it)
            handset::module::CallAttachHook(*it, DLL_PROCESS_DETACH, nullptr);
        return false;
    }
    return true;
}

} // namespace

// Honours NULL and the handset names of loaded modules.
HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName) {
        if (HINSTANCE instance = ModuleTable::Get().ExecutableInstance())
            return instance;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ModuleRecord record;
    if (ModuleTable::Get().FindByHandsetName(handset::module::LibraryFileName(moduleName), record))
        return record.instance;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// Honours handset library names; the table decides which host file they name.
HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string name = handset::module::LibraryFileName(fileName);
    std::lock_guard loader(handset::module::LoaderMutex());
    ModuleTable &table = ModuleTable::Get();

    ModuleRecord record;
    if (table.FindByHandsetName(name, record) && record.kind != handset::module::ModuleKind::Program &&
        record.kind != handset::module::ModuleKind::Test) {
        if (!record.attached && !AttachNewLibraries()) {
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
        void *handle = record.loadHandle;
        if (!handle && !record.linked) // loaded for another library: take a reference of our own
            handle = dlopen(record.hostPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
        table.SetReferences(record.instance, record.references + 1, handle);
        return record.instance;
    }

    auto hostPath = handset::module::HostLibraryPath(name);
    if (!hostPath) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    handset::module::LoadingOnThisThread() = true;
    void *handle = dlopen(hostPath->c_str(), RTLD_NOW | RTLD_LOCAL);
    handset::module::LoadingOnThisThread() = false;
    if (!handle) {
        const char *why = dlerror();
        handset::DebugLog("LoadLibraryW: %s: %s", handset::text::ToUtf8(name).c_str(), why ? why : "not loaded");
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (!table.FindByHostFile(Canonical(*hostPath), record)) {
        handset::DebugLog("LoadLibraryW: %s is not a handset module", hostPath->c_str());
        dlclose(handle);
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    if (record.loadHandle) {
        // Already ours through another name: one handle is enough.
        dlclose(handle);
        handle = record.loadHandle;
    }
    if (!AttachNewLibraries()) {
        if (record.references == 0 && !record.linked) {
            table.SetReferences(record.instance, 0, nullptr);
            dlclose(handle);
        }
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    table.SetReferences(record.instance, record.references + 1, handle);
    return record.instance;
}

// Honours exported names of the module itself; no ordinals.
FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName)
{
    if (!procName)
        HANDSET_UNSUPPORTED("GetProcAddressW", "a NULL name", ERROR_INVALID_PARAMETER, nullptr);
    if (IS_INTRESOURCE(procName))
        HANDSET_UNSUPPORTED("GetProcAddressW", "ordinals", ERROR_INVALID_PARAMETER, nullptr);
    ModuleRecord record;
    if (!module || !ModuleTable::Get().FindByInstance(module, record)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    bool ownHandle = record.loadHandle == nullptr;
    void *handle = record.loadHandle;
    if (ownHandle) {
        bool library = record.kind == handset::module::ModuleKind::Library ||
                       record.kind == handset::module::ModuleKind::Plugin;
        handle = dlopen(library ? record.hostPath.c_str() : nullptr, RTLD_NOW | RTLD_NOLOAD);
    }
    void *symbol = handle ? dlsym(handle, handset::text::ToUtf8(procName).c_str()) : nullptr;
    // dlsym also searches the module's dependencies; only its own exports count.
    Dl_info info{};
    bool own = symbol && dladdr(symbol, &info) != 0 && info.dli_fbase == static_cast<void *>(module);
    if (ownHandle && handle)
        dlclose(handle);
    if (!own) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

// Honours modules from LoadLibraryW; for linked modules and the executable it
// only succeeds. The library detaches when the host's loader really unloads
// it, not while another loaded library still needs it.
BOOL FreeLibrary(HMODULE module)
{
    std::lock_guard loader(handset::module::LoaderMutex());
    ModuleTable &table = ModuleTable::Get();
    ModuleRecord record;
    if (!module || !table.FindByInstance(module, record)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (record.references == 0)
        return TRUE; // linked with the program, which holds it
    int references = record.references - 1;
    if (references > 0) {
        table.SetReferences(record.instance, references, record.loadHandle);
        return TRUE;
    }
    table.SetReferences(record.instance, 0, nullptr);
    if (record.loadHandle) {
        handset::module::UnloadingOnThisThread() = true;
        int closed = dlclose(record.loadHandle);
        handset::module::UnloadingOnThisThread() = false;
        if (closed != 0) {
            const char *why = dlerror();
            handset::DebugLog("FreeLibrary: %s", why ? why : "dlclose failed");
        }
    }
    return TRUE;
}
