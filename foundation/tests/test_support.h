// Helpers shared by the foundation tests.
#pragma once

#include <string>
#include <vector>

#include "foundation/yx_exception.h"
#include "handset/types.h"

namespace foundation_test {

// A string of this module's resources ("" when it has none).
std::u16string LoadText(UINT id);

// What an error's text should be: the message, then a line of codes.
std::u16string Lines(const std::u16string &first, const std::u16string &second);

// An error that notes in a journal when it is destroyed, so tests see which
// object was deleted and when.
class TracedError : public CYxException {
public:
    TracedError(std::vector<std::string> &journal, DWORD id) : CYxException(id), journal_(journal) {}
    ~TracedError() override { journal_.push_back("deleted " + std::to_string(messageId)); }

private:
    std::vector<std::string> &journal_;
};

} // namespace foundation_test
