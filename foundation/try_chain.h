// The TRY chain: per thread and per module, a list of the active TRY blocks
// through which a raised CYxException reaches the innermost handler. Errors
// travel as native exceptions (a carrier from handset/raise.h); the links keep
// which block holds which error, so every error is deleted exactly once.
//
//   YX_TRY {
//       ...                         // may raise: ThrowException(new CYxException(...))
//   } YX_CATCH(e) {
//       ...                         // e is the error; ThrowException(NULL) passes it on
//   } YX_END_TRY
//
// The block's link is popped on every way out (normal end, end of the handler,
// return, unwinding); a handler that ends without raising deletes the error.
#pragma once

#include "foundation/yx_exception.h"
#include "handset/raise.h"

struct TRYLINK {
    TRYLINK *previous;       // the next outer link of this thread, or null
    CYxException *pending;   // the error this block received and still holds
};

// Opens a TRY: no pending error, previous = the current top, top = link.
void TryEnter(TRYLINK *link);
// Closes the innermost TRY: deletes its pending error (when auto-delete),
// then makes the previous link the top.
void TryLeave();
// Raises ex; a null ex re-raises the error that the innermost handler holds.
// Links that hold ex as pending let go of it, so closing them does not delete
// the error in flight. Never returns.
[[noreturn]] void ThrowException(CYxException *ex);
// Before a handler written as a plain catch passes its error on with `throw;`:
// the innermost link lets go of its pending error.
void TryRethrowCleanup();

// The scope of one TRY block: enters in its constructor, leaves in its
// destructor, so no way out of the block leaves its link behind.
class CTryBlock {
public:
    CTryBlock() { TryEnter(&link_); }
    ~CTryBlock() { TryLeave(); }
    CTryBlock(const CTryBlock &) = delete;
    CTryBlock &operator=(const CTryBlock &) = delete;

    // The catch clause: the block now holds the error.
    CYxException *Catch(const handset::RaiseCarrier &carrier) noexcept
    {
        link_.pending = static_cast<CYxException *>(carrier.Error());
        return link_.pending;
    }

private:
    TRYLINK link_;
};

#define YX_TRY                 \
    {                          \
        CTryBlock yxTryBlock_; \
        try

#define YX_CATCH(e)                                                       \
    catch (const ::handset::RaiseCarrier &yxCarrier_)                     \
    {                                                                     \
        [[maybe_unused]] CYxException *const e = yxTryBlock_.Catch(yxCarrier_);

#define YX_END_TRY \
    }              \
    }
