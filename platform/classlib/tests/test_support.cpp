#include "test_support.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "foundation/allocation.h"
#include "foundation/module_object.h"
#include "handset/module.h"
#include "handset/text.h"

namespace classlib_test {
namespace {
std::atomic<long> g_live{0};
std::atomic<int> g_failures{0};
int g_instanceMarker;

const std::u16string &LongText()
{
    static const std::u16string text = [] {
        std::u16string t;
        for (int i = 0; i < 1000; ++i) t += static_cast<char16_t>(u'a' + i % 26);
        return t;
    }();
    return text;
}
} // namespace

long LiveBlocks() { return g_live.load(); }
void FailNextAllocations(int count) { g_failures.store(count); }

} // namespace classlib_test

using namespace classlib_test;

void *ModuleAllocate(std::size_t bytes)
{
    for (int n = g_failures.load(); n > 0;) {
        if (g_failures.compare_exchange_weak(n, n - 1)) throw AllocationFailed{};
    }
    void *block = std::malloc(bytes ? bytes : 1);
    if (block == nullptr) throw AllocationFailed{};
    ++g_live;
    return block;
}

void ModuleFree(void *block)
{
    if (block == nullptr) return;
    --g_live;
    std::free(block);
}

HINSTANCE GetModuleResourceInstance() { return reinterpret_cast<HINSTANCE>(&g_instanceMarker); }

// The test's string table, in place of the module's compiled resources; the
// same contract: at most size - 1 characters and a NUL, the count returned.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    if (instance != GetModuleResourceInstance() || size < 1) return 0;
    std::u16string text;
    if (id == kShortText) text = u"Shutter";
    if (id == kLongText) text = LongText();
    const int length = std::min(static_cast<int>(text.size()), size - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
    return length;
}
