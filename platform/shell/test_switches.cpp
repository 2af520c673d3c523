/*
 * Keeps the settings with which tests steer the shell's calls, and a log of the Game API calls
 * made. Functions in handset::test set, clear and read them, while DMProcessConfigXML,
 * FindFirstFlashCard and the Game API go through those in handset::shell. All share one object
 * under one mutex, and readers get copies, so later changes do not reach what they hold. A setting
 * lasts until it is changed again.
 */
#include "test_switches.h"

#include <mutex>

#include "handset/test/shell.h"

namespace handset::shell {

namespace {

struct Switches {
    std::mutex mutex;
    // Empty means nothing is forced, which keeps a forced S_OK apart from no forcing at all.
    std::optional<HRESULT> configResult;
    std::vector<std::u16string> extraCards;
    bool gxOpenFails = false;
    std::vector<std::string> gxCalls;
};

Switches &State()
{
    static auto *switches = new Switches; // outlives static destruction
    return *switches;
}

} // namespace

std::optional<HRESULT> ForcedConfigXmlResult()
{
    std::lock_guard lock(State().mutex);
    return State().configResult;
}

std::vector<std::u16string> ExtraFlashCards()
{
    std::lock_guard lock(State().mutex);
    return State().extraCards;
}

bool GameApiOpenFails()
{
    std::lock_guard lock(State().mutex);
    return State().gxOpenFails;
}

void RecordGameApiCall(const char *call)
{
    std::lock_guard lock(State().mutex);
    State().gxCalls.emplace_back(call);
}

} // namespace handset::shell

namespace handset::test {

using handset::shell::State;

void ForceConfigXmlResult(HRESULT result)
{
    std::lock_guard lock(State().mutex);
    State().configResult = result;
}

void ClearConfigXmlResult()
{
    std::lock_guard lock(State().mutex);
    State().configResult.reset();
}

void SetExtraFlashCards(const std::vector<std::u16string> &names)
{
    std::lock_guard lock(State().mutex);
    State().extraCards = names;
}

std::vector<std::string> GameApiCalls()
{
    std::lock_guard lock(State().mutex);
    return State().gxCalls;
}

void ClearGameApiCalls()
{
    std::lock_guard lock(State().mutex);
    State().gxCalls.clear();
}

void FailGameApiOpen(bool fail)
{
    std::lock_guard lock(State().mutex);
    State().gxOpenFails = fail;
}

} // namespace handset::test
