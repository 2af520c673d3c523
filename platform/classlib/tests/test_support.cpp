/*
 * Runs a change with an induced allocation failure and reports whether it raised the out-of-memory
 * error, and registers an environment that initialises the module before the tests run.
 */
#include "platform/classlib/tests/test_support.h"

#include <gtest/gtest.h>

#include "foundation/error_ids.h"
#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "handset/module.h"
#include "handset/test/memory.h"

namespace classlib_test {

bool RaisesOutOfMemory(const std::function<void()> &change)
{
    // Stays 0 when nothing is raised, so a change that never allocates gives false.
    DWORD raised = 0;
    handset::test::FailNextAllocations(1);
    YX_TRY
    {
        change();
    }
    YX_CATCH(e)
    {
        raised = e->GetMessageId();
    }
    YX_END_TRY
    handset::test::FailNextAllocations(0);
    return raised == IDS_ERR_OUT_OF_MEMORY;
}

namespace {

// The module object first, as a program's WinMain does.
class ModuleEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ModuleInit(instance, instance, 0);
    }
};

// Registered during static initialisation, before the tests start; googletest owns and deletes the
// object.
[[maybe_unused]] testing::Environment *const g_environment =
    testing::AddGlobalTestEnvironment(new ModuleEnvironment);

} // namespace
} // namespace classlib_test
