/*
 * Checks how nested TRY blocks carry an error from its raise to a handler, and when the error is
 * deleted. Handlers and traced errors write to one journal, so comparing it proves the order of
 * events as well as the number of deletions. A table runs these cases and also checks that each
 * leaves the chain top where it found it. Errors that no handler takes, and a re-raise with
 * nothing pending, end the process and are therefore run as death tests.
 */
#include "foundation/try_chain.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/error_ids.h"
#include "foundation/module_object.h"
#include "foundation/tests/test_support.h"
#include "handset/diag.h"
#include "handset/kernel.h"

namespace {

using foundation_test::TracedError;
using Journal = std::vector<std::string>;

// The handler side frees the error, and its destructor writes to the journal, so the journal must
// outlive every TRY the error passes through.
[[noreturn]] void Raise(Journal &journal, DWORD id) { ThrowException(new TracedError(journal, id)); }

void Caught(Journal &journal, const char *where, CYxException *e)
{
    journal.push_back(std::string(where) + " caught " + std::to_string(e->messageId));
}

// An early return from inside a TRY body.
void ReturnFromBody(Journal &journal)
{
    // The return skips everything after the TRY, so leaving the scope has to close the link; the
    // table's check of the chain top would show one left open.
    YX_TRY {
        journal.push_back("body");
        return;
    } YX_CATCH(e) {
        Caught(journal, "handler", e);
    } YX_END_TRY
    journal.push_back("not reached");
}

// An early return from inside a handler.
void ReturnFromHandler(Journal &journal)
{
    YX_TRY {
        Raise(journal, 1);
    } YX_CATCH(e) {
        Caught(journal, "handler", e);
        // The error is still deleted on this way out, which the expected "deleted 1" proves.
        return;
    } YX_END_TRY
    journal.push_back("not reached");
}

struct ChainCase {
    const char *name;
    std::function<void(Journal &)> run;
    // Compared entry by entry: a missing "deleted" line means a leak, a repeated one a double
    // delete, and a misplaced one a deletion at the wrong moment.
    Journal expected;
};

const ChainCase kChainCases[] = {
    {"normal end",
     [](Journal &j) {
         YX_TRY {
             j.push_back("body");
         } YX_CATCH(e) {
             Caught(j, "handler", e);
         } YX_END_TRY
         j.push_back("after");
     },
     {"body", "after"}},
    {"a handler that ends deletes the error",
     [](Journal &j) {
         YX_TRY {
             Raise(j, 1);
         } YX_CATCH(e) {
             Caught(j, "handler", e);
         } YX_END_TRY
         j.push_back("after");
     },
     {"handler caught 1", "deleted 1", "after"}},
    {"re-raise with NULL: the outer handler gets the same object, deleted once at its end",
     [](Journal &j) {
         YX_TRY {
             YX_TRY {
                 Raise(j, 1);
             } YX_CATCH(e) {
                 Caught(j, "inner", e);
                 // Null stands for the error this handler is working on. Ownership moves outwards
                 // with it, so "deleted 1" may come only after the outer handler has run.
                 ThrowException(nullptr);
             } YX_END_TRY
         } YX_CATCH(e) {
             Caught(j, "outer", e);
         } YX_END_TRY
     },
     {"inner caught 1", "outer caught 1", "deleted 1"}},
    {"explicit re-raise of the handled error",
     [](Journal &j) {
         YX_TRY {
             YX_TRY {
                 Raise(j, 1);
             } YX_CATCH(e) {
                 Caught(j, "inner", e);
                 // Must be recognised as the error already pending. Treated as a new raise, it
                 // would be deleted as the old error while still on its way to the outer handler.
                 ThrowException(e);
             } YX_END_TRY
         } YX_CATCH(e) {
             Caught(j, "outer", e);
         } YX_END_TRY
     },
     {"inner caught 1", "outer caught 1", "deleted 1"}},
    {"a new raise in a handler deletes the old error; the new one reaches the outer TRY",
     [](Journal &j) {
         YX_TRY {
             YX_TRY {
                 Raise(j, 1);
             } YX_CATCH(e) {
                 Caught(j, "inner", e);
                 // Error 2 takes the place of error 1, which nobody can reach any more, so
                 // "deleted 1" comes before "outer caught 2".
                 Raise(j, 2);
             } YX_END_TRY
         } YX_CATCH(e) {
             Caught(j, "outer", e);
         } YX_END_TRY
     },
     {"inner caught 1", "deleted 1", "outer caught 2", "deleted 2"}},
    {"re-raised through three levels, deleted once",
     [](Journal &j) {
         YX_TRY {
             YX_TRY {
                 YX_TRY {
                     Raise(j, 1);
                 } YX_CATCH(e) {
                     Caught(j, "inner", e);
                     // Each level gives the error up in turn; only the outermost handler, which
                     // ends normally, deletes it.
                     ThrowException(nullptr);
                 } YX_END_TRY
             } YX_CATCH(e) {
                 Caught(j, "middle", e);
                 ThrowException(nullptr);
             } YX_END_TRY
         } YX_CATCH(e) {
             Caught(j, "outer", e);
         } YX_END_TRY
     },
     {"inner caught 1", "middle caught 1", "outer caught 1", "deleted 1"}},
    {"a TRY inside a handler: afterwards the handler re-raises its own error",
     [](Journal &j) {
         YX_TRY {
             YX_TRY {
                 Raise(j, 1);
             } YX_CATCH(e) {
                 // The nested TRY has a link and a pending error of its own. Once it has closed
                 // and deleted error 2, null refers to error 1 again.
                 YX_TRY {
                     Raise(j, 2);
                 } YX_CATCH(e2) {
                     Caught(j, "nested", e2);
                 } YX_END_TRY
                 ThrowException(nullptr);
             } YX_END_TRY
         } YX_CATCH(e) {
             Caught(j, "outer", e);
         } YX_END_TRY
     },
     {"nested caught 2", "deleted 2", "outer caught 1", "deleted 1"}},
    {"a handler passing its error on with a plain rethrow",
     [](Journal &j) {
         YX_TRY {
             CTryBlock block;
             try {
                 Raise(j, 1);
             } catch (const handset::RaiseCarrier &carrier) {
                 Caught(j, "inner", block.Catch(carrier));
                 TryRethrowCleanup();
                 // Sends the same carrier on without going through ThrowException. The inner block
                 // must let go of the error undeleted, since the outer handler still reads its id.
                 throw;
             }
         } YX_CATCH(e) {
             Caught(j, "outer", e);
         } YX_END_TRY
     },
     {"inner caught 1", "outer caught 1", "deleted 1"}},
    {"an early return from the body", ReturnFromBody, {"body"}},
    {"an early return from a handler", ReturnFromHandler, {"handler caught 1", "deleted 1"}},
    {"other exceptions pass through a TRY, which closes",
     [](Journal &j) {
         try {
             // A host exception is not a RaiseCarrier, so the handler is skipped, yet the link
             // must close while the exception passes.
             YX_TRY {
                 throw std::runtime_error("host");
             } YX_CATCH(e) {
                 Caught(j, "handler", e);
             } YX_END_TRY
         } catch (const std::runtime_error &) {
             j.push_back("host error");
         }
     },
     {"host error"}},
};

TEST(TryChain, Table)
{
    for (const ChainCase &c : kChainCases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        // Compared with the top before the case, not with null, so the check holds wherever the
        // table is run from.
        TRYLINK *before = GetTryTop();
        c.run(journal);
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(GetTryTop(), before) << "a link was left behind";
    }
}

TEST(TryChain, HandlerSeesTheErrorAsItsLinksPending)
{
    YX_TRY {
        ThrowException(new CYxException(IDS_ERR_FILE_IO, 1, 2, 3, 4));
    } YX_CATCH(e) {
        // The handler's own link stays on top of the chain while the handler runs; the ASSERT
        // protects the dereference below.
        ASSERT_NE(GetTryTop(), nullptr);
        EXPECT_EQ(GetTryTop()->pending, e);
        EXPECT_EQ(e->GetMessageId(), DWORD{IDS_ERR_FILE_IO});
        EXPECT_EQ(e->code3, 3u);
    } YX_END_TRY
}

// A frame no error may leave, standing for a thread or program with no
// handler at all (the test framework would otherwise catch the error).
void RaiseWithNoHandler(DWORD id) noexcept { ThrowException(new CYxException(id, 1, 2, 3, 4)); }

// Only the fourth code is set, so the message must show 0:0:0:9.
DWORD WINAPI RaiseOnThread(LPVOID) { ThrowException(new CYxException(IDS_ERR_CREATE_EVENT, 0, 0, 0, 9)); }

class TryChainDeath : public testing::Test {
protected:
    // In this style the child process runs the test program afresh instead of continuing from a
    // fork, which matters for tests that involve threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(TryChainDeath, UnhandledOnTheMainThreadEndsThroughTheModule)
{
    // The closing [A-Z] requires a message text after the codes, not just the numbers.
    EXPECT_DEATH(RaiseWithNoHandler(IDS_ERR_FILE_IO), "unhandled error 46014, codes 1:2:3:4: [A-Z]");
}

TEST_F(TryChainDeath, UnhandledOnACreatedThread)
{
    // The raise on the new thread must end the whole process; if the wait returned, the statement
    // would finish and the test would fail.
    EXPECT_DEATH(
        {
            HANDLE thread = CreateThread(nullptr, 0, RaiseOnThread, nullptr, 0, nullptr);
            WaitForSingleObject(thread, INFINITE);
        },
        "unhandled error 46041, codes 0:0:0:9");
}

TEST_F(TryChainDeath, ReRaiseWithNothingPendingEndsTheProgram)
{
    struct Row {
        const char *name;
        std::function<void()> run;
    } rows[] = {
        {"outside any TRY", [] { ThrowException(nullptr); }},
        {"in a TRY body", [] {
             // The TRY is open but its body has raised nothing, so there is no pending error for
             // null to mean.
             YX_TRY {
                 ThrowException(nullptr);
             } YX_CATCH(e) {
             } YX_END_TRY
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
#if defined(HANDSET_DEBUG)
        // In debug builds the assertion ends the program before the message that is checked below.
        EXPECT_DEATH(row.run(), "debug assertion");
#endif
        // The switch is made inside the death statement, so it affects only the child process and
        // not the tests that follow.
        EXPECT_DEATH(
            {
                handset::test::SetUnsupportedAborts(false);
                row.run();
            },
            "re-raise with nothing pending");
    }
}

} // namespace
