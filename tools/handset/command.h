// The `handset` command: one sub-command per file, each registering itself
// with a static Registration object.
#pragma once

#include <string>
#include <vector>

namespace handset_tool {

using Arguments = std::vector<std::string>;

struct Command {
    const char *name;
    const char *usage;   // the arguments, e.g. "in|out"
    const char *summary; // one line
    int (*run)(const Arguments &arguments);
};

struct Registration {
    explicit Registration(const Command &command);
};

const std::vector<Command> &Commands();

// The device the commands work on (HANDSET_ROOT); prints why not when there is none.
bool HaveDevice();
// Prints the command's usage on standard error and returns 2.
int Usage(const char *name);

} // namespace handset_tool
