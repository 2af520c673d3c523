/*
 * Reports the failing call, index and count to the debug log and to stderr, then aborts without
 * unwinding.
 */
#include <cstdio>
#include <cstdlib>

#include "handset/diag.h"
#include "platform/classlib/module_link.h"

namespace classlib {

void IndexFault(const char *call, long long index, long long count)
{
    handset::DebugLog("%s: index %lld outside the %lld elements", call, index, count);
    std::fprintf(stderr, "%s: index %lld outside the %lld elements\n", call, index, count);
    std::abort();
}

} // namespace classlib
