// Diagnostics shared by the whole layer: one debug-log call and one way to
// report a call made outside the subset of arguments the layer honours.
#pragma once

#include "handset/types.h"

namespace handset {

// Appends one line to the layer's log (the device log once a device is set,
// standard error before that).
HANDSET_API void DebugLog(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Where DebugLog lines go; the device layer installs its log here.
using DebugLogSink = void (*)(const char *line);
HANDSET_API void SetDebugLogSink(DebugLogSink sink);

// A call used outside its honoured subset: logs "call: what" and, in debug
// builds, aborts unless a test switched that off to check the error result.
HANDSET_API void ReportUnsupported(const char *call, const char *what);

namespace test {
// Tests that check the error result of an unsupported use turn the abort off.
HANDSET_API void SetUnsupportedAborts(bool aborts);
HANDSET_API bool UnsupportedAborts();
} // namespace test

} // namespace handset

// Fail loudly: last error, a log line (abort in debug builds), error result.
#define HANDSET_UNSUPPORTED(call, what, error, result)  \
    do {                                                 \
        ::SetLastError(error);                           \
        ::handset::ReportUnsupported((call), (what));    \
        return (result);                                 \
    } while (0)

#if defined(HANDSET_DEBUG)
#define HANDSET_DEBUG_ASSERT(cond)                                                          \
    do {                                                                                    \
        if (!(cond)) ::handset::ReportUnsupported(__func__, "debug assertion: " #cond);     \
    } while (0)
#else
#define HANDSET_DEBUG_ASSERT(cond) ((void)0)
#endif
