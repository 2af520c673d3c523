#include "foundation/module_object.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/allocation.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/diag.h"
#include "handset/kernel.h"
#include "handset/module.h"
#include "handset/text.h"

constinit CModule g_module;

namespace {

// The module's handset file name, for the lines that end the program.
void ModuleName(HINSTANCE instance, char *name, size_t size)
{
    WCHAR path[MAX_PATH];
    if (GetModuleFileNameW(instance, path, MAX_PATH) == 0 || !handset::text::ToUtf8(path, name, size))
        std::snprintf(name, size, "module %p", static_cast<void *>(instance));
}

// Frees the slot at exit and, for a library, at unload: registered with the
// module's own static objects, so it never outlives the module.
struct ModuleExitRegistration {
    ~ModuleExitRegistration() { ModuleStaticExit(); }
} g_moduleExit;

} // namespace

void CModule::Init(HINSTANCE newInstance, HINSTANCE newResourceInstance, UINT captionId)
{
    instance = newInstance;
    resourceInstance = newResourceInstance;
    caption[0] = 0;
    if (captionId != 0)
        LoadStringW(resourceInstance, captionId, caption, kCaptionChars);
    if (trySlot != kNoTrySlot)
        return;   // a second call keeps the slot the chains already live in
    DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) {
        // Without a slot every later raise would misbehave; stop here instead.
        char name[MAX_PATH * 3];
        ModuleName(instance, name, sizeof name);
        std::fprintf(stderr, "%s: no thread-local slot for the error chain (error %lu); ending\n", name,
                     static_cast<unsigned long>(GetLastError()));
        std::abort();
    }
    trySlot = slot;
}

void CModule::Exit()
{
    if (trySlot == kNoTrySlot)
        return;
    TlsFree(trySlot);
    trySlot = kNoTrySlot;
}

void CModule::SetCaption(LPCWSTR text)
{
    lstrcpynW(caption, text ? text : u"", kCaptionChars);
}

void ModuleInit(HINSTANCE instance, HINSTANCE resourceInstance, UINT captionId, UINT /*flags*/)
{
    g_module.Init(instance, resourceInstance, captionId);
    RefreshOutOfMemoryText();
}

void ModuleStaticExit() { g_module.Exit(); }

TRYLINK *GetTryTop()
{
    // Slot -1 (before ModuleInit) reads null: an empty chain.
    if (g_module.trySlot == CModule::kNoTrySlot)
        return nullptr;
    return static_cast<TRYLINK *>(TlsGetValue(g_module.trySlot));
}

void SetTryTop(TRYLINK *link)
{
    BOOL stored = g_module.trySlot != CModule::kNoTrySlot && TlsSetValue(g_module.trySlot, link);
    // Only a TRY opened before ModuleInit gets here.
    HANDSET_DEBUG_ASSERT(stored);
    (void)stored;
}

void ThrowNoHandler(CYxException *error)
{
    char name[MAX_PATH * 3];
    ModuleName(g_module.instance, name, sizeof name);
    if (!error) {
        std::fprintf(stderr, "%s: unhandled error: re-raise with nothing pending\n", name);
        std::fflush(stderr);
        std::abort();
    }
    // The text's first line is the message; the codes are printed anyway.
    WCHAR text[CYxException::kTextChars];
    char message[CYxException::kTextChars * 3] = "";
    if (error->GetErrorMessage(text, CYxException::kTextChars)) {
        if (WCHAR *lineFeed = wcschr(text, u'\n'))
            *lineFeed = 0;
        handset::text::ToUtf8(text, message, sizeof message);
    }
    std::fprintf(stderr, "%s: unhandled error %lu, codes %lu:%lu:%lu:%lu%s%s\n", name,
                 static_cast<unsigned long>(error->GetMessageId()), static_cast<unsigned long>(error->code1),
                 static_cast<unsigned long>(error->code2), static_cast<unsigned long>(error->code3),
                 static_cast<unsigned long>(error->GetCode4()), message[0] ? ": " : "", message);
    std::fflush(stderr);
    std::abort();
}

HINSTANCE GetModuleResourceInstance() { return g_module.resourceInstance; }
