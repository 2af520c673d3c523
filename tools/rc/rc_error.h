// The one way the resource compiler reports a refused script: file, line, why.
#pragma once

#include <stdexcept>
#include <string>

namespace rc {

struct SourcePosition {
    std::string file;
    int line = 0;
};

class RcError : public std::runtime_error {
public:
    RcError(const SourcePosition &where, const std::string &message)
        : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": error: " + message),
          where_(where)
    {
    }
    const SourcePosition &Where() const { return where_; }

private:
    SourcePosition where_;
};

} // namespace rc
