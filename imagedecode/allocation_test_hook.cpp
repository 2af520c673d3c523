// The engine's test hook for failing one allocation site (both builds).
#include "imagedecode/decode_error.h"

namespace pixread::test {

namespace {

struct PendingFailure {
    bool armed = false;
    AllocationSite site{};
};

thread_local PendingFailure t_pending;

} // namespace

void FailNextAllocationAt(const AllocationSite &site) noexcept
{
    t_pending.armed = true;
    t_pending.site = site;
}

bool ConsumeAllocationFailureAt(const AllocationSite &site) noexcept
{
    if (!t_pending.armed || t_pending.site.component != site.component || t_pending.site.place != site.place ||
        t_pending.site.step != site.step)
        return false;
    t_pending.armed = false;
    return true;
}

} // namespace pixread::test
