// The recording double of the members whose bodies later parts of the
// program bring (and of the viewer's facade): each call is logged with its
// arguments, in order, as "Name(arg,arg)"; results are scripted per name;
// a hook per name runs inside the call (to change the state as the real body
// would). The main window's tests link it in place of pending_bodies.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "handset/types.h"

namespace camdeck_test {

class CallLog {
public:
    static CallLog &Get();

    void Record(const std::string &call);
    std::vector<std::string> Calls();
    // The calls whose names start with one of the prefixes.
    std::vector<std::string> CallsOf(const std::vector<std::string> &prefixes);
    // Forgets the calls, the scripted results and the hooks.
    void Clear();
    void ClearCalls();

    // The next calls of the name return these results, in order; later ones
    // the pending value.
    void Script(const std::string &name, std::vector<long long> results);
    long long Result(const std::string &name, long long fallback);
    // Runs inside every call of the name, before it returns; the second form
    // is given the call as logged ("Name(arg,arg)").
    void OnCall(const std::string &name, std::function<void()> hook);
    void OnCall(const std::string &name, std::function<void(const std::string &call)> hook);
    void RunHook(const std::string &name, const std::string &call);

private:
    CallLog() = default;
};

// Shorthand for the log.
inline std::vector<std::string> Calls() { return CallLog::Get().Calls(); }

// The numbers between the parentheses of a logged call.
std::vector<long long> CallArguments(const std::string &call);

} // namespace camdeck_test
