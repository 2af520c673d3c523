// The layer's side of the start-up code compiled into each module.
#include <cstdio>
#include <cstdlib>

#include "handset/diag.h"
#include "handset/module.h"
#include "handset/text.h"
#include "module_table.h"

namespace handset::module {

HINSTANCE RegisterModule(const ModuleDescriptor *descriptor, AttachHook attach, void (*arrangeDetach)())
{
    return ModuleTable::Get().Register(descriptor, attach, arrangeDetach, !LoadingOnThisThread());
}

void DetachModule(const ModuleDescriptor *descriptor)
{
    std::lock_guard loader(LoaderMutex());
    ModuleRecord record;
    if (!ModuleTable::Get().FindByDescriptor(descriptor, record) || !record.attached)
        return;
    // NULL for a library freed by FreeLibrary; non-NULL when the program ends.
    CallAttachHook(record, DLL_PROCESS_DETACH, UnloadingOnThisThread() ? nullptr : reinterpret_cast<LPVOID>(1));
}

void UnregisterModule(const ModuleDescriptor *descriptor) { ModuleTable::Get().Unregister(descriptor); }

void AttachLinkedLibraries()
{
    std::lock_guard loader(LoaderMutex());
    for (const auto &record : ModuleTable::Get().Unattached()) {
        if (CallAttachHook(record, DLL_PROCESS_ATTACH, reinterpret_cast<LPVOID>(1)))
            continue;
        // As on the handset, a linked library that refuses ends the program.
        CallAttachHook(record, DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
        std::fprintf(stderr, "handset: %s refused to attach; the program cannot start\n",
                     handset::text::ToUtf8(record.handsetName).c_str());
        std::exit(EXIT_FAILURE);
    }
}

} // namespace handset::module
