// Faults that tests inject into the file calls (handset/test/device.h).
#pragma once

#include <string_view>

#include "handset/types.h"

namespace handset::fs {

struct FaultHit {
    bool fail = false;       // the call fails with error
    DWORD error = 0;
    bool shortWrite = false; // the write writes only bytes and reports success
    DWORD bytes = 0;
};

// Counts this call against the pending faults for the file at handsetPath;
// a fault whose turn it is fires (and is gone).
FaultHit TakeFault(const char *call, std::u16string_view handsetPath);

// How many of count bytes may still be written to the card before the
// injected pull; *pullAfter says the card goes once they are written.
DWORD CardBytesBeforePull(DWORD count, bool *pullAfter);

} // namespace handset::fs
