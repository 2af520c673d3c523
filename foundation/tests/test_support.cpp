/*
 * Loads expected texts from the module's string resources and starts the module object before the
 * first test, because LoadText asks it for the resource instance.
 */
#include "foundation/tests/test_support.h"

#include <gtest/gtest.h>

#include "foundation/module_object.h"
#include "foundation/tests/test_ids.h"
#include "handset/module.h"

namespace foundation_test {

std::u16string LoadText(UINT id)
{
    WCHAR buffer[1024];
    int length = LoadStringW(GetModuleResourceInstance(), id, buffer, 1024);
    return std::u16string(buffer, length);
}

std::u16string Lines(const std::u16string &first, const std::u16string &second) { return first + u"\n" + second; }

namespace {

// The test program starts as Camdeck does: the module object first.
class ModuleEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ModuleInit(instance, instance, IDS_TEST_CAPTION);
    }
};

// Registered during static initialisation, so it is known before main starts the tests; googletest
// takes ownership and deletes it.
[[maybe_unused]] testing::Environment *const g_environment =
    testing::AddGlobalTestEnvironment(new ModuleEnvironment);

} // namespace
} // namespace foundation_test
