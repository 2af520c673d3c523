/*
 * Raises the engine's errors as CYxException objects; a null exception passes on the one being
 * handled.
 */
#include "imagedecode/decode_error.h"

#include "foundation/yx_exception.h"

namespace pixread {

void RaiseDecodeError(DWORD id, DWORD component, DWORD place, DWORD step)
{
    ThrowException(new CYxException(id, component, place, step, 0));
}

void PassOnDecodeError() { ThrowException(nullptr); }

} // namespace pixread
