// The module object: one per module (program or library with classes), in
// that module's own copy of the foundation. It knows the module's instance,
// the instance its texts are loaded from, the caption of its message boxes
// and the thread-local slot that holds each thread's innermost TRY link.
#pragma once

#include <cstddef>

#include "handset/types.h"

struct TRYLINK;
class CYxException;

class CModule {
public:
    static constexpr DWORD kNoTrySlot = 0xFFFFFFFF;
    static constexpr UINT kCaptionChars = 260;

    // Constant initialisation: nothing at start-up can reset what
    // ModuleInit stored, whichever static constructor runs first.
    constexpr CModule() noexcept : instance(nullptr), resourceInstance(nullptr), caption{}, trySlot(kNoTrySlot) {}

    // Stores the handles, loads the caption (empty for id 0) and allocates
    // the TRY slot; a module that gets no slot ends the program.
    void Init(HINSTANCE instance, HINSTANCE resourceInstance, UINT captionId);
    // Frees the TRY slot, if one was allocated.
    void Exit();
    // Copies at most 259 characters (NULL gives an empty caption).
    void SetCaption(LPCWSTR text);

    HINSTANCE instance;
    HINSTANCE resourceInstance;
    WCHAR caption[kCaptionChars];
    DWORD trySlot;   // TLS index of the TRY chain's top; kNoTrySlot while none
};

static_assert(offsetof(CModule, instance) == 0);
static_assert(offsetof(CModule, resourceInstance) == sizeof(HINSTANCE));
static_assert(offsetof(CModule, caption) == 2 * sizeof(HINSTANCE));
static_assert(offsetof(CModule, trySlot) == 2 * sizeof(HINSTANCE) + CModule::kCaptionChars * sizeof(WCHAR));

// This module's object.
extern constinit CModule g_module;

// Called once at the module's start: the program's WinMain with
// (instance, instance, its caption id), a library's attach hook with
// (instance, instance, 0, 1). flags is accepted and unused.
void ModuleInit(HINSTANCE instance, HINSTANCE resourceInstance, UINT captionId, UINT flags = 0);
// At exit and at unload (registered by the module itself).
void ModuleStaticExit();

// The calling thread's innermost TRY link in this module; null when none.
TRYLINK *GetTryTop();
void SetTryTop(TRYLINK *link);

// An error that found no handler: one line on standard error (the module,
// the error's id and codes, its text when there is one), then abort. A null
// error means a re-raise with nothing pending.
[[noreturn]] void ThrowNoHandler(CYxException *error);

// The instance every load of a text by id in this module goes to (null
// before ModuleInit: the program's own resources).
HINSTANCE GetModuleResourceInstance();
