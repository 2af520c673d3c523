// A second library for the cross-module tests ("Relay.dll"): it calls the
// demonstration library inside TRY blocks of its own, as the media viewer
// calls the image decoder.
#pragma once

#include "handset/module.h"
#include "handset/types.h"

class CModule;
class CYxException;

extern "C" {

// The demonstration library raises messageId; the relay's handler takes it.
// Returns the id it caught (0 for none) and copies the error's text.
HANDSET_EXPORT DWORD RelayCatch(DWORD messageId, WCHAR *text, UINT size);
// The relay's handler notes the error and passes it on with ThrowException(NULL).
HANDSET_EXPORT void RelayPassOn(DWORD messageId, CYxException **seen);
// The relay's handler raises its own error newId instead.
HANDSET_EXPORT void RelayReplace(DWORD messageId, DWORD newId);
HANDSET_EXPORT const CModule *RelayModuleObject();

} // extern "C"
