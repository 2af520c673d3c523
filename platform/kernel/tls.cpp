// Thread-local storage slots. Each allocation of a slot gets a new
// generation; a thread's value counts only when it was set under the slot's
// present generation, so a re-allocated slot reads NULL on every thread.
#include <atomic>
#include <mutex>

#include "handset/errors.h"
#include "handset/kernel.h"

namespace {

constexpr DWORD kSlots = TLS_MINIMUM_AVAILABLE;

struct SlotValue {
    ULONGLONG generation;
    LPVOID value;
};

// 0 = free. Constant-initialised: modules free their slots at exit, after
// other static objects may be gone.
std::atomic<ULONGLONG> g_generation[kSlots] = {};
std::atomic<ULONGLONG> g_nextGeneration{1};
std::mutex g_allocation;

__attribute__((tls_model("initial-exec"))) thread_local SlotValue t_values[kSlots] = {};

ULONGLONG LiveGeneration(DWORD slot)
{
    return slot < kSlots ? g_generation[slot].load(std::memory_order_acquire) : 0;
}

} // namespace

DWORD TlsAlloc()
{
    std::lock_guard lock(g_allocation);
    for (DWORD slot = 0; slot < kSlots; ++slot) {
        if (g_generation[slot].load(std::memory_order_relaxed) == 0) {
            g_generation[slot].store(g_nextGeneration.fetch_add(1), std::memory_order_release);
            return slot;
        }
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD slot)
{
    std::lock_guard lock(g_allocation);
    if (LiveGeneration(slot) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_generation[slot].store(0, std::memory_order_release);
    return TRUE;
}

LPVOID TlsGetValue(DWORD slot)
{
    const ULONGLONG generation = LiveGeneration(slot);
    if (generation == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    SetLastError(ERROR_SUCCESS);
    const SlotValue &mine = t_values[slot];
    return mine.generation == generation ? mine.value : NULL;
}

BOOL TlsSetValue(DWORD slot, LPVOID value)
{
    const ULONGLONG generation = LiveGeneration(slot);
    if (generation == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t_values[slot] = SlotValue{generation, value};
    return TRUE;
}
