// Pixread.dll's entry: its own module object, ready before any export runs.
#include "foundation/module_object.h"
#include "handset/module.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        ModuleInit(instance, instance, 0, 1);
    return TRUE;
}
