/*
 * Formats diagnostic messages and passes each to the installed sink, or to stderr when there is
 * none. Reports of unsupported use take the same path and then end the process if aborting is
 * switched on. The sink and the switch are process-wide atomics, so they can be changed while
 * other threads log.
 */
#include "handset/diag.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace handset {
namespace {
std::atomic<DebugLogSink> g_sink{nullptr};
#if defined(HANDSET_DEBUG)
std::atomic<bool> g_unsupportedAborts{true};
#else
std::atomic<bool> g_unsupportedAborts{false};
#endif
} // namespace

void DebugLog(const char *format, ...)
{
    // Longer messages are cut to 1023 characters and a NUL.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (DebugLogSink sink = g_sink.load()) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "handset: %s\n", line);
}

void SetDebugLogSink(DebugLogSink sink) { g_sink.store(sink); }

void ReportUnsupported(const char *call, const char *what)
{
    DebugLog("%s: %s", call, what);
    if (g_unsupportedAborts.load()) {
        std::fprintf(stderr, "handset: %s: %s (unsupported use; aborting in a debug build)\n", call, what);
        std::abort();
    }
}

namespace test {
void SetUnsupportedAborts(bool aborts) { g_unsupportedAborts.store(aborts); }
bool UnsupportedAborts() { return g_unsupportedAborts.load(); }
} // namespace test

} // namespace handset
