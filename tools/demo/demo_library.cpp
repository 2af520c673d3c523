/*
 * Raises errors, hands out memory and exposes module state from inside a library, so that a
 * program can exercise these across the module boundary. Errors thrown here are CDemoError
 * objects, counted from construction to destruction, and DemoErrorsAlive reports how many remain.
 */
#include "tools/demo/demo_library.h"

#include <atomic>

#include "foundation/allocation.h"
#include "foundation/error_ids.h"
#include "foundation/module_object.h"
#include "foundation/show_error.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"

namespace {

std::atomic<LONG> g_errorsAlive{0};

// The library's errors keep count of themselves, so a caller can see that the
// module that deletes them runs the library's own destructor.
class CDemoError : public CYxException {
public:
    CDemoError(DWORD id, DWORD code1, DWORD code2, DWORD code3) : CYxException(id, code1, code2, code3)
    {
        ++g_errorsAlive;
    }
    ~CDemoError() override { --g_errorsAlive; }
};

} // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Set up once per process; thread notifications change nothing.
    if (reason == DLL_PROCESS_ATTACH)
        ModuleInit(instance, instance, 0, 1);
    return TRUE;
}

void DemoOpenPicture(const WCHAR *name)
{
    (void)name;
    ThrowException(new CDemoError(IDS_ERR_FILE_NOT_FOUND, 0, 0, 0));
}

void DemoRaise(DWORD messageId, DWORD code1, DWORD code2, DWORD code3)
{
    ThrowException(new CDemoError(messageId, code1, code2, code3));
}

void DemoRaiseAndReRaise(DWORD messageId)
{
    YX_TRY {
        DemoRaise(messageId, 0, 0, 0);
    } YX_CATCH(e) {
        // Null passes no new error, so the count of live errors does not rise a second time.
        ThrowException(nullptr);
    } YX_END_TRY
}

void *DemoAllocate(size_t bytes) { return ModuleAllocate(bytes); }

void DemoFree(void *block) { ModuleFree(block); }

// The address of the module's own object, not a new CDemoError, so it is not counted.
CYxException *DemoOutOfMemoryError() { return &ModuleOutOfMemoryError(); }

LONG DemoErrorsAlive() { return g_errorsAlive.load(); }

const CModule *DemoModuleObject() { return &g_module; }

TRYLINK *DemoTryTop() { return GetTryTop(); }

int DemoShowError(UINT textId, CYxException *ex) { return ShowErrorMessage(nullptr, textId, 0, 0, 0, 0, 0, ex); }
