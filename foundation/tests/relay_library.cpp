/*
 * Gives the tests a second module whose three raising functions each open a TRY around a raise in
 * the demonstration library and differ in the handler: one copies the text out, one passes the
 * same error on, one replaces it.
 */
#include "foundation/tests/relay_library.h"

#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/text.h"
#include "tools/demo/demo_library.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        ModuleInit(instance, instance, 0, 1);
    return TRUE;
}

DWORD RelayCatch(DWORD messageId, WCHAR *text, UINT size)
{
    DWORD caught = 0;
    YX_TRY {
        DemoRaise(messageId, 1, 2, 3);
    } YX_CATCH(e) {
        caught = e->GetMessageId();
        // With size 0 nothing is copied, so 0 comes back although an error was caught.
        if (!e->GetErrorMessage(text, size))
            caught = 0;
    } YX_END_TRY
    return caught;
}

void RelayPassOn(DWORD messageId, CYxException **seen)
{
    YX_TRY {
        DemoRaise(messageId, 0, 0, 0);
    } YX_CATCH(e) {
        *seen = e;
        ThrowException(nullptr);
    } YX_END_TRY
}

void RelayReplace(DWORD messageId, DWORD newId)
{
    YX_TRY {
        DemoRaise(messageId, 0, 0, 0);
    } YX_CATCH(e) {
        ThrowException(new CYxException(newId));
    } YX_END_TRY
}

const CModule *RelayModuleObject() { return &g_module; }
