// The demonstration library "Demolib.dll": a module with classes of its own
// (module object, TRY slot, error code, allocation) that raises errors for its
// callers to catch. The demonstration program calls it through LoadLibraryW;
// the cross-module tests link it.
#pragma once

#include <cstddef>

#include "handset/module.h"
#include "handset/types.h"

class CModule;
class CYxException;
struct TRYLINK;

extern "C" {

// Raises IDS_ERR_FILE_NOT_FOUND for the picture name: the library never
// finds one.
HANDSET_EXPORT void DemoOpenPicture(const WCHAR *name);
// Raises an error of the library with these ids and codes.
HANDSET_EXPORT void DemoRaise(DWORD messageId, DWORD code1, DWORD code2, DWORD code3);
// Raises the error, catches it in the library's own TRY and passes it on
// with ThrowException(NULL).
HANDSET_EXPORT void DemoRaiseAndReRaise(DWORD messageId);
// The library's allocation (raises the library's out-of-memory error).
HANDSET_EXPORT void *DemoAllocate(size_t bytes);
HANDSET_EXPORT void DemoFree(void *block);
HANDSET_EXPORT CYxException *DemoOutOfMemoryError();
// Errors the library made that are not deleted yet.
HANDSET_EXPORT LONG DemoErrorsAlive();
HANDSET_EXPORT const CModule *DemoModuleObject();
// The calling thread's innermost TRY link in the library's chain.
HANDSET_EXPORT TRYLINK *DemoTryTop();
// ShowErrorMessage of the library (its caption, its texts).
HANDSET_EXPORT int DemoShowError(UINT textId, CYxException *ex);

} // extern "C"

// For GetProcAddressW.
using DemoOpenPictureProc = void (*)(const WCHAR *name);
