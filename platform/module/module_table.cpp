/*
 * Keeps a record of each registered module and runs the attach hooks of libraries. Register adds a
 * record when a module's start-up code calls in, Unattached lists the libraries still to be
 * attached, and CallAttachHook runs a hook and stores the outcome; Unregister drops the record at
 * the end. Look-ups hand out copies, so changes must go back through SetAttached and
 * SetReferences. mutex_ guards the list and is released before a hook runs, because hooks may call
 * back into the table; LoaderMutex is the outer lock that keeps loads, attaches and frees in
 * sequence.
 */
#include "module_table.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>

#include "handset/diag.h"
#include "handset/text.h"
#include "platform/module/attach_log.h"

namespace handset::module {

// Recursive because the same thread comes back for it: FreeLibrary holds it across dlclose, whose
// exit code enters DetachModule, and a hook may itself load a library.
std::recursive_mutex &LoaderMutex()
{
    static auto *mutex = new std::recursive_mutex; // outlives every module's exit code
    return *mutex;
}

ModuleTable &ModuleTable::Get()
{
    static auto *table = new ModuleTable; // outlives every module's exit code
    return *table;
}

// LoadLibraryW sets this around dlopen, which runs the start-up code of new modules on the calling
// thread. RegisterModule reads it there to tell loaded modules from linked ones; being per thread,
// it does not affect other threads.
bool &LoadingOnThisThread()
{
    thread_local bool loading = false;
    return loading;
}

// Set by FreeLibrary around dlclose, so a detach during it passes NULL as the reserved argument,
// while one at program exit passes non-NULL.
bool &UnloadingOnThisThread()
{
    thread_local bool unloading = false;
    return unloading;
}

// Folds one UTF-16 unit at a time, so names of different length can never match and are turned
// away first.
bool SameHandsetName(const std::u16string &a, const std::u16string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (handset::text::FoldCase(a[i]) != handset::text::FoldCase(b[i]))
            return false;
    }
    return true;
}

namespace {

// Building a string from a null pointer is undefined, so a missing name becomes an empty one.
std::u16string Text(const WCHAR *text) { return text ? std::u16string(text) : std::u16string(); }

// The other kinds stand for the executable: they get no attach call, and a look-up with a NULL
// instance finds the first of them.
bool IsLibrary(ModuleKind kind) { return kind == ModuleKind::Library || kind == ModuleKind::Plugin; }

} // namespace

HINSTANCE ModuleTable::Register(const ModuleDescriptor *descriptor, AttachHook attach, void (*arrangeDetach)(),
                                bool linked)
{
    // The descriptor lies inside its module, so its address leads to the module's load base, which
    // becomes the instance. GetProcAddressW compares this same base to tell a module's own exports
    // from those of its dependencies.
    Dl_info info{};
    if (dladdr(descriptor, &info) == 0 || info.dli_fbase == nullptr) {
        DebugLog("RegisterModule: the loader does not know the module of %p", static_cast<const void *>(descriptor));
        std::abort();
    }
    std::unique_lock lock(mutex_);
    // A second registration changes nothing: the first record keeps its hook, linked flag and
    // references.
    for (const auto &record : records_) {
        if (record.descriptor == descriptor)
            return record.instance;
    }
    ModuleRecord record;
    record.descriptor = descriptor;
    record.attach = attach;
    record.arrangeDetach = arrangeDetach;
    record.instance = static_cast<HINSTANCE>(info.dli_fbase);
    record.hostPath = info.dli_fname ? info.dli_fname : "";
    record.handsetName = Text(descriptor->handsetName);
    record.kind = descriptor->kind;
    record.linked = linked;
    // Where there is no hook to run, the module counts as attached from the outset and Unattached
    // passes over it.
    record.attached = !IsLibrary(descriptor->kind) || attach == nullptr;
    // Counts only the leading run of entries with neither a type name nor a name. With five
    // entries of which the fourth is the first named one, the result is 3, whatever the fifth
    // holds.
    while (record.integerEntries < descriptor->resourceCount &&
           descriptor->resources[record.integerEntries].typeName == nullptr &&
           descriptor->resources[record.integerEntries].name == nullptr)
        ++record.integerEntries;
    records_.push_back(std::move(record));
    return records_.back().instance;
}

void ModuleTable::Unregister(const ModuleDescriptor *descriptor)
{
    ModuleRecord record;
    {
        std::shared_lock lock(mutex_);
        auto found = std::find_if(records_.begin(), records_.end(),
                                  [&](const ModuleRecord &r) { return r.descriptor == descriptor; });
        if (found == records_.end())
            return;
        // Copied so that the shared lock can end here; the detach below reaches SetAttached, which
        // needs the same mutex exclusively and would deadlock.
        record = *found;
    }
    // Its detach was arranged at the attach; this only catches a module
    // whose arrangement did not run.
    if (IsLibrary(record.kind) && record.attached && record.attach) {
        std::lock_guard loader(LoaderMutex());
        CallAttachHook(record, DLL_PROCESS_DETACH, UnloadingOnThisThread() ? nullptr : reinterpret_cast<LPVOID>(1));
    }
    // Searches afresh by descriptor, because the list may have changed while it was unlocked and
    // the earlier iterator may be invalid.
    std::unique_lock lock(mutex_);
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&](const ModuleRecord &r) { return r.descriptor == descriptor; }),
                   records_.end());
}

// The caller must hold mutex_ and drop the pointer before unlocking, as adding or erasing records
// can move them.
ModuleRecord *ModuleTable::FindLocked(HINSTANCE instance)
{
    for (auto &record : records_) {
        if (record.instance == instance)
            return &record;
    }
    return nullptr;
}

HINSTANCE ModuleTable::ExecutableInstance() const
{
    std::shared_lock lock(mutex_);
    for (const auto &record : records_) {
        if (!IsLibrary(record.kind))
            return record.instance;
    }
    return nullptr;
}

bool ModuleTable::FindByInstance(HINSTANCE instance, ModuleRecord &out) const
{
    std::shared_lock lock(mutex_);
    for (const auto &record : records_) {
        // A NULL instance means the executable, the same record that ExecutableInstance picks.
        if (instance ? record.instance == instance : !IsLibrary(record.kind)) {
            out = record;
            return true;
        }
    }
    return false;
}

bool ModuleTable::FindByDescriptor(const ModuleDescriptor *descriptor, ModuleRecord &out) const
{
    std::shared_lock lock(mutex_);
    for (const auto &record : records_) {
        if (record.descriptor == descriptor) {
            out = record;
            return true;
        }
    }
    return false;
}

bool ModuleTable::FindByHandsetName(const std::u16string &name, ModuleRecord &out) const
{
    std::shared_lock lock(mutex_);
    for (const auto &record : records_) {
        if (SameHandsetName(record.handsetName, name)) {
            out = record;
            return true;
        }
    }
    return false;
}

bool ModuleTable::FindByHostFile(const std::string &canonicalPath, ModuleRecord &out) const
{
    std::shared_lock lock(mutex_);
    for (const auto &record : records_) {
        // The loader's path may run through symbolic links, so it is resolved before comparing;
        // the caller passes a path already resolved. A file that no longer resolves gives null and
        // matches nothing.
        char *resolved = realpath(record.hostPath.c_str(), nullptr);
        bool same = resolved && canonicalPath == resolved;
        std::free(resolved);
        if (same) {
            out = record;
            return true;
        }
    }
    return false;
}

bool ModuleTable::FindResources(HINSTANCE instance, Resources &out) const
{
    std::shared_lock lock(mutex_);
    for (const auto &record : records_) {
        if (instance ? record.instance == instance : !IsLibrary(record.kind)) {
            // The entries are not copied: the pointer leads into the module's own data and is good
            // only while the module stays loaded.
            out = {record.descriptor->resources, record.descriptor->resourceCount, record.integerEntries};
            return true;
        }
    }
    return false;
}

bool ModuleTable::FindByResource(const ResourceEntry *entry, ModuleRecord &out) const
{
    std::shared_lock lock(mutex_);
    for (const auto &record : records_) {
        const ResourceEntry *first = record.descriptor->resources;
        // The end is exclusive: with four resources, first to first + 3 match and first + 4 does
        // not.
        if (first && entry >= first && entry < first + record.descriptor->resourceCount) {
            out = record;
            return true;
        }
    }
    return false;
}

void ModuleTable::SetAttached(HINSTANCE instance, bool attached)
{
    std::unique_lock lock(mutex_);
    if (ModuleRecord *record = FindLocked(instance))
        record->attached = attached;
}

// Stores a count the caller worked out from a copied record, so the read and this write must both
// happen under LoaderMutex or an update could be lost. The old handle is only overwritten; closing
// it is up to the caller.
void ModuleTable::SetReferences(HINSTANCE instance, int references, void *loadHandle)
{
    std::unique_lock lock(mutex_);
    if (ModuleRecord *record = FindLocked(instance)) {
        record->references = references;
        record->loadHandle = loadHandle;
    }
}

// Returns a snapshot in registration order, so callers can loop over it while hooks change the
// table.
std::vector<ModuleRecord> ModuleTable::Unattached() const
{
    std::shared_lock lock(mutex_);
    std::vector<ModuleRecord> out;
    for (const auto &record : records_) {
        if (IsLibrary(record.kind) && !record.attached)
            out.push_back(record);
    }
    return out;
}

BOOL CallAttachHook(const ModuleRecord &record, DWORD reason, LPVOID reserved)
{
    if (!record.attach)
        return TRUE;
    BOOL result = record.attach(record.instance, reason, reserved);
    RecordAttachHookCall(record.handsetName, record.instance, reason, reserved != nullptr, result);
    // A refused attach leaves the record unattached and arranges no detach; the callers send the
    // matching detach themselves.
    if (reason == DLL_PROCESS_ATTACH && result) {
        ModuleTable::Get().SetAttached(record.instance, true);
        if (record.arrangeDetach)
            record.arrangeDetach();
    }
    // Cleared whatever the hook returned, so once DetachModule has run, Unregister does not detach
    // the module a second time.
    if (reason == DLL_PROCESS_DETACH)
        ModuleTable::Get().SetAttached(record.instance, false);
    return result;
}

} // namespace handset::module
