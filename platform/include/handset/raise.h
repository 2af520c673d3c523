// Raised errors of the system's own code travel between modules as native
// exceptions. Every module carries its own hidden copy of the error classes,
// so what is thrown is this one small type, shared by all modules through the
// platform library: catching never depends on matching a hidden class's type
// information across modules.
#pragma once

#include "handset/types.h"

namespace handset {

// The raising module's end for an error that no handler took: reports the
// error and ends the program. Never returns.
using UnhandledErrorHook = void (*)(void *error);

class HANDSET_API RaiseCarrier {
public:
    RaiseCarrier(void *error, UnhandledErrorHook unhandled) noexcept;
    RaiseCarrier(const RaiseCarrier &other) noexcept;
    RaiseCarrier &operator=(const RaiseCarrier &) = delete;
    // Out of line, so the type information lives once, in the platform library.
    virtual ~RaiseCarrier();

    // The raising module's error object.
    void *Error() const noexcept { return error_; }
    UnhandledErrorHook Unhandled() const noexcept { return unhandled_; }

private:
    void *error_;
    UnhandledErrorHook unhandled_;
};

// Throws a carrier for error. Platform calls that call back into the system's
// code (thread starts, later window procedures) let it pass, so a handler
// outside the call receives it.
[[noreturn]] HANDSET_API void Raise(void *error, UnhandledErrorHook unhandled);

// The unhandled-error path: a terminate handler that hands a carrier nobody
// caught, on any thread, to its module's hook, and leaves every other
// exception to the handler it replaced. Installed when the platform library
// loads; calling it again changes nothing.
HANDSET_API void InstallUnhandledErrorPath();

} // namespace handset
