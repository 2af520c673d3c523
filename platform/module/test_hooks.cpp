// The modules' test hooks: extra library names, references, DllMain calls.
#include <mutex>

#include "attach_log.h"
#include "handset/test/modules.h"
#include "module_table.h"
#include "name_table.h"

namespace handset::module {

namespace {

struct AttachLog {
    std::mutex mutex;
    std::vector<handset::test::AttachHookCall> calls;
};

AttachLog &Log()
{
    static auto *log = new AttachLog; // libraries detach at exit, after our statics
    return *log;
}

} // namespace

void RecordAttachHookCall(const std::u16string &handsetName, HINSTANCE instance, DWORD reason, bool linked,
                          BOOL result)
{
    // The mutex keeps the log whole when libraries attach on several threads, and fixes one order
    // for the calls.
    AttachLog &log = Log();
    std::lock_guard lock(log.mutex);
    log.calls.push_back({handsetName, instance, reason, linked, result});
}

} // namespace handset::module

namespace handset::test {

void AddLibraryName(LPCWSTR handsetName, const std::string &hostPath)
{
    // Reduced to the file part, so "\Windows\MmsLimit" is stored as "MmsLimit.dll", the form
    // HostLibraryPath is asked for.
    handset::module::AddHookName(handset::module::LibraryFileName(handsetName), hostPath);
}

void RemoveLibraryName(LPCWSTR handsetName)
{
    // Needs the same reduction as AddLibraryName, or a name added with a folder would not be found
    // again.
    handset::module::RemoveHookName(handset::module::LibraryFileName(handsetName));
}

std::string ModuleFolder() { return handset::module::ModuleFolder(); }

int LibraryReferences(HMODULE module)
{
    handset::module::ModuleRecord record;
    // Null is refused here because FindByInstance would take it for the executable.
    if (!module || !handset::module::ModuleTable::Get().FindByInstance(module, record))
        return 0;
    return record.references;
}

std::vector<AttachHookCall> AttachHookCalls()
{
    auto &log = handset::module::Log();
    std::lock_guard lock(log.mutex);
    // The copy is made before the lock is released, so the caller can walk it while new calls are
    // logged.
    return log.calls;
}

void ClearAttachHookCalls()
{
    auto &log = handset::module::Log();
    std::lock_guard lock(log.mutex);
    log.calls.clear();
}

} // namespace handset::test
