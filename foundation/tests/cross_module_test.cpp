// Errors crossing modules: each module (this test program, the demonstration
// library, the relay library) has its own module object, TRY chain and error
// code; an error is caught by whichever module's TRY is innermost and deleted
// by the code of the module that made it.
#include <gtest/gtest.h>

#include <string>

#include "foundation/allocation.h"
#include "foundation/error_ids.h"
#include "foundation/module_object.h"
#include "foundation/tests/relay_library.h"
#include "foundation/tests/test_support.h"
#include "foundation/try_chain.h"
#include "handset/test/memory.h"
#include "handset/test/msgbox.h"
#include "tools/demo/demo_ids.h"
#include "tools/demo/demo_library.h"

namespace {

using foundation_test::Lines;
using foundation_test::LoadText;

// Must be called while the error is still alive, so inside the handler for an error that is
// deleted afterwards.
std::u16string Text(CYxException *e)
{
    WCHAR text[CYxException::kTextChars];
    EXPECT_TRUE(e->GetErrorMessage(text, CYxException::kTextChars));
    return text;
}

TEST(CrossModule, RaisedInALibraryCaughtInTheProgram)
{
    // Without this flag the test would pass silently if nothing were raised, since the checks in
    // the handler would be skipped.
    bool handled = false;
    YX_TRY {
        DemoRaise(IDS_DEMO_LIBRARY_ERROR, 7, 8, 9);
    } YX_CATCH(e) {
        handled = true;
        EXPECT_EQ(e->GetMessageId(), DWORD{IDS_DEMO_LIBRARY_ERROR});
        EXPECT_EQ(e->code2, 8u);
        // The text comes from the library's resources: this program has no
        // string of that id.
        EXPECT_EQ(LoadText(IDS_DEMO_LIBRARY_ERROR), u"");
        EXPECT_EQ(Text(e), u"The demonstration library reports a failure.\n7:8:9:0");
        // The count is 1 inside the handler and 0 after the end of the TRY: leaving the handler is
        // what deletes the error, so no pointer to it may be used later.
        EXPECT_EQ(DemoErrorsAlive(), 1);
    } YX_END_TRY
    EXPECT_TRUE(handled);
    EXPECT_EQ(DemoErrorsAlive(), 0) << "not deleted by the library's code";
}

// Here the relay library catches what the demonstration library raised. The text has to be copied
// into the caller's buffer, because the error itself is gone by the time RelayCatch returns.
TEST(CrossModule, RaisedInALibraryCaughtInAnother)
{
    WCHAR text[CYxException::kTextChars] = {};
    EXPECT_EQ(RelayCatch(IDS_ERR_BAD_IMAGE_DATA, text, CYxException::kTextChars), DWORD{IDS_ERR_BAD_IMAGE_DATA});
    EXPECT_EQ(std::u16string(text), Lines(LoadText(IDS_ERR_BAD_IMAGE_DATA), u"1:2:3:0"));
    EXPECT_EQ(DemoErrorsAlive(), 0);
}

TEST(CrossModule, PassedOnThroughTwoModules)
{
    // The first row reports through seen which error the relay's handler held. The second has no
    // such view and leaves seen null, so the comparison of pointers below is skipped for it.
    struct Row {
        const char *name;
        void (*raise)(CYxException **seen);
    } rows[] = {
        {"re-raised by the relay's handler", [](CYxException **seen) { RelayPassOn(IDS_ERR_END_OF_DATA, seen); }},
        {"re-raised by the raising library's own handler",
         [](CYxException **) { DemoRaiseAndReRaise(IDS_ERR_END_OF_DATA); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CYxException *seen = nullptr;
        CYxException *caught = nullptr;
        YX_TRY {
            row.raise(&seen);
        } YX_CATCH(e) {
            caught = e;
            EXPECT_EQ(e->GetMessageId(), DWORD{IDS_ERR_END_OF_DATA});
            // One live error means that the inner handler neither deleted the object when it
            // raised it again nor replaced it with a second one from the same library.
            EXPECT_EQ(DemoErrorsAlive(), 1) << "deleted on the way";
        } YX_END_TRY
        ASSERT_NE(caught, nullptr);
        if (seen) {
            EXPECT_EQ(caught, seen);
        }
        EXPECT_EQ(DemoErrorsAlive(), 0);
    }
}

// The new error comes from the relay, so it does not count in DemoErrorsAlive. A count of 0
// already inside the handler shows that the first error was deleted before the second one arrived.
TEST(CrossModule, ReplacedByAnotherLibrarysError)
{
    DWORD caught = 0;
    YX_TRY {
        RelayReplace(IDS_ERR_END_OF_DATA, IDS_ERR_UNSUPPORTED_FORMAT);
    } YX_CATCH(e) {
        caught = e->GetMessageId();
        EXPECT_EQ(DemoErrorsAlive(), 0) << "the replaced error is still alive";
    } YX_END_TRY
    EXPECT_EQ(caught, DWORD{IDS_ERR_UNSUPPORTED_FORMAT});
}

TEST(CrossModule, EachModuleHasItsOwnObjectSlotAndChain)
{
    const CModule *demo = DemoModuleObject();
    const CModule *relay = RelayModuleObject();
    ASSERT_NE(demo, &g_module);
    ASSERT_NE(relay, &g_module);
    ASSERT_NE(demo, relay);
    for (const CModule *library : {demo, relay}) {
        // Each library must have been given a slot, and one different from the program's. With a
        // shared slot, a TRY in one module would show up in the chain of the other.
        EXPECT_NE(library->trySlot, CModule::kNoTrySlot);
        EXPECT_NE(library->trySlot, g_module.trySlot);
        EXPECT_EQ(library->instance, library->resourceInstance);
        EXPECT_NE(library->instance, g_module.instance);
        EXPECT_EQ(std::u16string(library->caption), u"") << "libraries pass caption id 0";
    }
    EXPECT_NE(demo->trySlot, relay->trySlot);
    EXPECT_EQ(std::u16string(g_module.caption), u"Foundation");

    // The TRY is opened only to put an entry on the program's chain; nothing in it raises. The
    // program then sees a top entry while the library still sees none.
    YX_TRY {
        EXPECT_NE(GetTryTop(), nullptr);
        EXPECT_EQ(DemoTryTop(), nullptr) << "the library sees the program's chain";
    } YX_CATCH(e) {
    } YX_END_TRY
}

TEST(CrossModule, ALibrarysErrorBoxHasTheLibrarysEmptyCaption)
{
    // The hook has to exist before the box is asked for, so that the box is recorded for the
    // checks.
    handset::test::MessageBoxHook hook;
    DemoShowError(IDS_ERR_FILE_IO, nullptr);
    auto boxes = hook.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"");
    EXPECT_EQ(boxes[0].text, LoadText(IDS_ERR_FILE_IO));
}

TEST(CrossModule, ALibrarysOutOfMemoryIsItsOwnStaticError)
{
    CYxException *const libraryError = DemoOutOfMemoryError();
    ASSERT_NE(libraryError, &ModuleOutOfMemoryError());
    // Two rounds show that handling the static error once leaves it usable for the next failure.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CYxException *caught = nullptr;
        YX_TRY {
            handset::test::FailNextAllocations(1);
            DemoAllocate(32);
        } YX_CATCH(e) {
            caught = e;
            EXPECT_EQ(e->GetMessageId(), DWORD{IDS_ERR_OUT_OF_MEMORY});
            EXPECT_EQ(Text(e), LoadText(IDS_ERR_OUT_OF_MEMORY));
        } YX_END_TRY
        EXPECT_EQ(caught, libraryError);
        // Reading the error after its TRY has ended is valid only because it is static and
        // autoDelete is FALSE, so leaving the handler does not free it.
        EXPECT_EQ(libraryError->autoDelete, FALSE);
    }
    // Allocations work again.
    DemoFree(DemoAllocate(32));
}

} // namespace
