#include "handset/raise.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

int g_error = 46;

void ReportAndEnd(void *error)
{
    std::fprintf(stderr, "hook got %s\n", error == &g_error ? "the error" : "something else");
    std::abort();
}

// No handler may leave this frame: an error here has nobody to catch it.
void Unhandled(void (*raise)()) noexcept { raise(); }

class RaiseDeath : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RaiseDeath, UnhandledCarrierGoesToItsModulesHook)
{
    EXPECT_DEATH(Unhandled([] { handset::Raise(&g_error, &ReportAndEnd); }), "hook got the error");
}

TEST_F(RaiseDeath, OtherExceptionsGoToTheHandlerItReplaced)
{
    // Installing again must not make the handler its own predecessor.
    handset::InstallUnhandledErrorPath();
    EXPECT_DEATH(Unhandled([] { throw std::runtime_error("host"); }),
                 "terminate called after throwing an instance of 'std::runtime_error'");
}

} // namespace
