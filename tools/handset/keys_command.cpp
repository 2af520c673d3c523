// handset keys: runs a key script against the device's front program.
#include <cstdio>

#include "handset/handset.h"
#include "tools/handset/command.h"
#include "tools/handset/key_script.h"

namespace handset_tool {

namespace {

int Keys(const Arguments &arguments)
{
    if (arguments.size() != 1) return Usage("keys");
    if (!HaveDevice()) return 1;
    std::vector<ScriptStep> steps;
    std::string error;
    // The whole script is parsed before the first key is sent, so a mistake on the last line
    // leaves the device untouched.
    if (!ParseKeyScript(arguments[0], &steps, &error)) {
        std::fprintf(stderr, "handset keys: %s\n", error.c_str());
        // Status 2 stands for a bad script, as for bad usage; a step that fails while running
        // gives 1.
        return 2;
    }
    if (!RunKeyScript(arguments[0], steps, &error)) {
        std::fprintf(stderr, "handset keys: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

Registration g_keys({"keys", "SCRIPT", "run a key script against the front program", &Keys});

} // namespace

} // namespace handset_tool
