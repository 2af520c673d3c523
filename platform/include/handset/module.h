// Modules: instances, libraries loaded by handset name, the attach hook, the
// program entry and the resources compiled into each module.
//
// A module is an executable or a shared library declared with handset_module()
// (cmake/HandsetModule.cmake). Its HINSTANCE/HMODULE is its load address.
//
// Attach hook: a library may define
//     BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
// The start-up code compiled into the library has it called with
// DLL_PROCESS_ATTACH once the library and its static objects exist and before
// any of its exports runs (after dlopen for LoadLibraryW; before the program's
// own static objects for libraries the program links), and with
// DLL_PROCESS_DETACH at the last FreeLibrary, or at exit before the library's
// static objects are destroyed. reserved is NULL for LoadLibraryW/FreeLibrary
// and non-NULL for libraries the program links and for the detach at exit.
// An attach returning FALSE fails LoadLibraryW (ERROR_DLL_INIT_FAILED) and ends
// the program for a linked library.
//
// Program entry: an executable defines
//     int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
// Our main registers the module and calls it with (instance, NULL, the
// arguments after the program name joined by one blank, an argument holding a
// blank in double quotes, SW_SHOW); the exit status is the result modulo 256.
#pragma once

#include "handset/types.h"

// Marks a module's export; its export list (EXPORTS of handset_module) must
// name it too, since everything not listed is kept out of the symbol table.
#define HANDSET_EXPORT __attribute__((visibility("default")))

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// What GetProcAddressW returns; callers cast it to the export's type (this
// form casts to any function type without a warning).
using FARPROC = void (*)();

// Resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

// NULL is the executable; otherwise the handset name of a loaded module (any
// case, folder ignored, ".dll" added when the name has no extension). Counts
// no reference; ERROR_MOD_NOT_FOUND when nothing by that name is loaded.
HANDSET_API HMODULE GetModuleHandleW(LPCWSTR moduleName);

// A handset library name (any case, folder ignored, ".dll" added when missing)
// mapped through the name table of the built modules, the test hook's names
// and the plug-in folder. A loaded library counts one more reference.
// Unknown: ERROR_MOD_NOT_FOUND; attach returned FALSE: ERROR_DLL_INIT_FAILED.
HANDSET_API HMODULE LoadLibraryW(LPCWSTR fileName);

// Names only (no ordinals); the symbol must be the module's own export.
// Missing: ERROR_PROC_NOT_FOUND.
HANDSET_API FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName);

// Drops one reference of a LoadLibraryW; the last one detaches and unloads.
// Libraries the program links stay loaded.
HANDSET_API BOOL FreeLibrary(HMODULE module);

// The module's handset path (handset::device::ModuleHandsetPath: "\Windows\"
// + its handset name, unless the device runs programs from the card); NULL is
// the executable. Truncates to size - 1 characters and a NUL, returns size and
// sets ERROR_INSUFFICIENT_BUFFER when the buffer is short.
HANDSET_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// name and type: integer ids (MAKEINTRESOURCEW, RT_*) or strings (any case).
// NULL module is the executable. ERROR_RESOURCE_TYPE_NOT_FOUND or
// ERROR_RESOURCE_NAME_NOT_FOUND when absent.
HANDSET_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HANDSET_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// Read-only bytes, valid while the module is loaded.
HANDSET_API LPVOID LockResource(HGLOBAL resourceData);
HANDSET_API DWORD SizeofResource(HMODULE module, HRSRC resource);

// Copies at most size - 1 characters and a NUL; returns the count. A missing
// or empty string gives 0 and an empty buffer. NULL instance is the
// executable. size must be at least 1 (no read-only pointer form).
HANDSET_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

// The layer's side of the start-up code that the build compiles into every
// module (platform/module/startup/); the system's code never calls these.
namespace handset::module {

enum class ModuleKind : DWORD { Program = 0, Library = 1, Plugin = 2, Test = 3 };

// One resource as the resource compiler emits it. An integer type or name has
// a null string and its id; a string type or name is upper case.
struct ResourceEntry {
    const WCHAR *typeName;
    WORD typeId;
    const WCHAR *name;
    WORD nameId;
    const void *data;
    DWORD size;
};

// What each module tells the layer about itself, emitted by the resource
// compiler into the module.
struct ModuleDescriptor {
    ModuleKind kind;
    const WCHAR *handsetName;
    const ResourceEntry *resources; // integer types and names first, sorted by (type, name)
    DWORD resourceCount;
};

using AttachHook = BOOL(WINAPI *)(HINSTANCE, DWORD, LPVOID);
using ProgramEntry = int(WINAPI *)(HINSTANCE, HINSTANCE, LPWSTR, int);

// From a static object of the module's start-up code, constructed before the
// module's other static objects (so they can load its resources); attach is
// the library's DllMain or null. After a successful attach the layer calls
// arrangeDetach, which makes the module call DetachModule when it unloads or
// the program exits, before the static objects that existed at the attach are
// destroyed. Returns the module's instance.
HANDSET_API HINSTANCE RegisterModule(const ModuleDescriptor *descriptor, AttachHook attach,
                                     void (*arrangeDetach)());
HANDSET_API void DetachModule(const ModuleDescriptor *descriptor);
// From the same static object's destructor: the module is gone.
HANDSET_API void UnregisterModule(const ModuleDescriptor *descriptor);
// From the executable's start-up code, after every linked library has been
// initialised: attaches those libraries in load order.
HANDSET_API void AttachLinkedLibraries();
// Our main: builds the command line from argv and returns WinMain's result.
HANDSET_API int RunProgram(int argc, char **argv, ProgramEntry winMain);

} // namespace handset::module
