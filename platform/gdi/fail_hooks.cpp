/*
 * Keeps the failures a test has ordered in atomics, so they can be set and asked for on different
 * threads. ConsumeFailure uses up one pending failure of a call, while a refused escape stays
 * refused until RefuseEscape clears it.
 */
#include "fail_hooks.h"

#include <atomic>

#include "gdi_object.h"
#include "handset/gdi.h"

namespace handset::gdi {
namespace {
std::atomic<int> g_pending[3];
std::atomic<bool> g_refuseRaw{false};
std::atomic<bool> g_refuseGx{false};

std::atomic<int> &Pending(test::GdiCall call) { return g_pending[static_cast<int>(call)]; }
} // namespace

bool ConsumeFailure(test::GdiCall call)
{
    std::atomic<int> &pending = Pending(call);
    int n = pending.load();
    while (n > 0) {
        // A failed exchange reloads n, so the loop ends at zero and two threads can't take the
        // same failure.
        if (pending.compare_exchange_weak(n, n - 1)) return true;
    }
    return false;
}

bool EscapeRefused(int escape)
{
    if (escape == GETRAWFRAMEBUFFER) return g_refuseRaw.load();
    if (escape == GETGXINFO) return g_refuseGx.load();
    return false;
}

} // namespace handset::gdi

namespace handset::test {

void FailNextGdiCalls(GdiCall call, int count) { gdi::Pending(call).store(count > 0 ? count : 0); }

void RefuseEscape(int escape, bool refused)
{
    if (escape == GETRAWFRAMEBUFFER) gdi::g_refuseRaw.store(refused);
    if (escape == GETGXINFO) gdi::g_refuseGx.store(refused);
}

int GdiObjectCount() { return gdi::LiveObjectCount(); }

} // namespace handset::test
