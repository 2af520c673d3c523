#include "foundation/try_chain.h"

#include "foundation/module_object.h"
#include "handset/diag.h"

namespace {

// The carrier's way back into this module when no handler takes the error.
void UnhandledInThisModule(void *error) { ThrowNoHandler(static_cast<CYxException *>(error)); }

} // namespace

void TryEnter(TRYLINK *link)
{
    link->pending = nullptr;
    link->previous = GetTryTop();
    SetTryTop(link);
}

void TryLeave()
{
    TRYLINK *top = GetTryTop();
    HANDSET_DEBUG_ASSERT(top != nullptr);
    if (!top)
        return;
    if (CYxException *pending = top->pending) {
        top->pending = nullptr;
        pending->Delete();
    }
    SetTryTop(top->previous);
}

void ThrowException(CYxException *ex)
{
    TRYLINK *top = GetTryTop();
    if (!ex) {
        // A re-raise is only valid inside a handler, where the top holds the error.
        ex = top ? top->pending : nullptr;
        HANDSET_DEBUG_ASSERT(ex != nullptr);
        if (!ex)
            ThrowNoHandler(nullptr);
    }
    // The links whose handlers are running hold their errors as pending; the
    // unwinding closes them. Each lets go of the error in flight, so only the
    // others are deleted.
    for (TRYLINK *link = top; link && link->pending; link = link->previous) {
        if (link->pending == ex)
            link->pending = nullptr;
    }
    handset::Raise(ex, &UnhandledInThisModule);
}

void TryRethrowCleanup()
{
    if (TRYLINK *top = GetTryTop())
        top->pending = nullptr;
}
