// The modules of the process: every executable and library that registered
// itself through its start-up code, with what the calls need to know about it.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "handset/module.h"

namespace handset::module {

struct ModuleRecord {
    const ModuleDescriptor *descriptor = nullptr;
    AttachHook attach = nullptr;
    void (*arrangeDetach)() = nullptr;
    HINSTANCE instance = nullptr;
    std::string hostPath;         // as the dynamic loader names the file
    std::u16string handsetName;
    ModuleKind kind = ModuleKind::Program;
    bool linked = false;          // loaded with the program, not by LoadLibraryW
    bool attached = false;        // DllMain(DLL_PROCESS_ATTACH) succeeded, or there is none
    int references = 0;           // LoadLibraryW references
    void *loadHandle = nullptr;   // our dlopen handle, while LoadLibraryW references it
    std::size_t integerEntries = 0; // leading resources with integer type and name
};

// Held by LoadLibraryW, FreeLibrary and the attach of linked libraries across
// the loader and the DllMain calls; recursive, since a DllMain may load.
std::recursive_mutex &LoaderMutex();

// The records, in registration order (a library's dependencies first).
// Lookups copy what they need under the shared lock; records are only removed
// when their module unloads.
class ModuleTable {
public:
    static ModuleTable &Get();

    HINSTANCE Register(const ModuleDescriptor *descriptor, AttachHook attach, void (*arrangeDetach)(), bool linked);
    bool FindByDescriptor(const ModuleDescriptor *descriptor, ModuleRecord &out) const;
    void Unregister(const ModuleDescriptor *descriptor);

    // A copy of the record, or false. NULL instance: the executable.
    bool FindByInstance(HINSTANCE instance, ModuleRecord &out) const;
    bool FindByHandsetName(const std::u16string &name, ModuleRecord &out) const;
    bool FindByHostFile(const std::string &canonicalPath, ModuleRecord &out) const;
    // The resource table of a module, without copying its record: the path
    // that every text load takes.
    struct Resources {
        const ResourceEntry *entries = nullptr;
        DWORD count = 0;
        std::size_t integerEntries = 0;
    };
    bool FindResources(HINSTANCE instance, Resources &out) const;
    // The module whose resource table holds entry, or false.
    bool FindByResource(const ResourceEntry *entry, ModuleRecord &out) const;
    HINSTANCE ExecutableInstance() const;

    // Updates of the loader's state, under the loader mutex.
    void SetAttached(HINSTANCE instance, bool attached);
    void SetReferences(HINSTANCE instance, int references, void *loadHandle);
    // Libraries that still wait for their attach, in registration order.
    std::vector<ModuleRecord> Unattached() const;

private:
    ModuleTable() = default;
    ModuleRecord *FindLocked(HINSTANCE instance);

    mutable std::shared_mutex mutex_;
    std::vector<ModuleRecord> records_;
};

// Calls the library's DllMain, recording the call for the test hook, and
// keeps the attached state. A successful attach arranges the detach at
// unload. Returns DllMain's result (TRUE when there is none).
BOOL CallAttachHook(const ModuleRecord &record, DWORD reason, LPVOID reserved);

// Whether the calling thread is inside LoadLibraryW's dlopen (what registers
// now is loaded by it, not linked with the program), or inside FreeLibrary's
// dlclose (what detaches now is freed, not ended with the program).
bool &LoadingOnThisThread();
bool &UnloadingOnThisThread();

// Handset names compare in any case.
bool SameHandsetName(const std::u16string &a, const std::u16string &b);

} // namespace handset::module
