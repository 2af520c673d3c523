/*
 * Exercises CModule: how its caption is filled, from a string resource in Init or from plain text
 * in SetCaption, and how Init takes a thread-local slot that Exit gives back. Most tests build
 * local modules and run Init and Exit on them by hand. They also read the process-wide g_module,
 * which must already be initialised with this instance and its caption before the tests run. Slot
 * ownership is probed from outside through TlsSetValue, which succeeds on an allocated index and
 * fails on a freed one.
 */
#include "foundation/module_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tests/test_ids.h"
#include "foundation/tests/test_support.h"
#include "handset/kernel.h"
#include "handset/module.h"

namespace {

using foundation_test::LoadText;

HINSTANCE ThisInstance() { return GetModuleHandleW(nullptr); }

TEST(ModuleObject, CaptionFromItsId)
{
    const std::u16string longCaption = LoadText(IDS_TEST_LONG_CAPTION);
    // The resource has to exceed the 259-character limit, or the cut row below would prove
    // nothing.
    ASSERT_EQ(longCaption.size(), 300u);
    struct Row {
        const char *name;
        UINT captionId;
        std::u16string expected;
    } rows[] = {
        {"id 0: empty", 0, u""},
        {"a string", IDS_TEST_CAPTION, u"Foundation"},
        {"cut to 259 characters", IDS_TEST_LONG_CAPTION, longCaption.substr(0, 259)},
        {"an id without a string: empty", IDS_TEST_NO_STRING, u""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CModule module;
        // An old caption is set first, so the rows expecting an empty one show that Init clears it
        // rather than leaving it alone.
        module.SetCaption(u"stale");
        module.Init(ThisInstance(), ThisInstance(), row.captionId);
        EXPECT_EQ(std::u16string(module.caption), row.expected);
        module.Exit();
    }
}

TEST(ModuleObject, SetCaption)
{
    const std::u16string longText(300, u'c');
    struct Row {
        const char *name;
        const WCHAR *text;
        std::u16string expected;
    } rows[] = {
        {"a title", u"Review", u"Review"},
        {"NULL: empty", nullptr, u""},
        {"cut to 259 characters", longText.c_str(), longText.substr(0, 259)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CModule module;
        module.SetCaption(u"stale");
        module.SetCaption(row.text);
        EXPECT_EQ(std::u16string(module.caption), row.expected);
    }
}

TEST(ModuleObject, EachModuleHasItsOwnSlotAndExitFreesIt)
{
    CModule first;
    CModule second;
    first.Init(ThisInstance(), ThisInstance(), 0);
    second.Init(ThisInstance(), ThisInstance(), 0);
    ASSERT_NE(first.trySlot, CModule::kNoTrySlot);
    ASSERT_NE(second.trySlot, CModule::kNoTrySlot);
    EXPECT_NE(first.trySlot, second.trySlot);
    EXPECT_NE(first.trySlot, g_module.trySlot);

    // Exit resets trySlot to kNoTrySlot, so the index is copied first to probe it afterwards.
    DWORD slot = first.trySlot;
    first.Exit();
    EXPECT_EQ(first.trySlot, CModule::kNoTrySlot);
    EXPECT_FALSE(TlsSetValue(slot, &first)) << "the slot is still allocated";
    second.Exit();
}

TEST(ModuleObject, ExitWithoutInitFreesNothing)
{
    DWORD other = TlsAlloc();
    ASSERT_NE(other, TLS_OUT_OF_INDEXES);
    CModule module;
    module.Exit();
    EXPECT_EQ(module.trySlot, CModule::kNoTrySlot);
    EXPECT_TRUE(TlsSetValue(other, &module)) << "another slot was freed";
    // Storing the current chain top back into its own slot tests the slot without changing the
    // chain.
    EXPECT_TRUE(TlsSetValue(g_module.trySlot, GetTryTop()));
    TlsFree(other);
}

TEST(ModuleObject, InitStoresTheHandles)
{
    EXPECT_EQ(g_module.instance, ThisInstance());
    EXPECT_EQ(GetModuleResourceInstance(), ThisInstance());
    EXPECT_EQ(std::u16string(g_module.caption), u"Foundation");
}

TEST(ModuleObjectDeath, NoSlotLeftEndsTheProgramNamingTheModule)
{
    // This style runs the statement in a freshly started child process, so using up the slots
    // there leaves the later tests theirs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            while (TlsAlloc() != TLS_OUT_OF_INDEXES) {
            }
            CModule module;
            module.Init(ThisInstance(), ThisInstance(), 0);
        },
        "Windows.*no thread-local slot");
}

} // namespace
