// handset register: a handset path starts a host executable in the device.
#include <cstdio>

#include "handset/handset.h"
#include "handset/test/programs.h"
#include "tools/handset/command.h"

namespace handset_tool {

namespace {

int Register(const Arguments &arguments)
{
    if (arguments.size() != 2) return Usage("register");
    if (!HaveDevice()) return 1;
    std::string error;
    if (!handset::test::RegisterProgram(handset::text::ToUtf16(arguments[0]), arguments[1], &error)) {
        std::fprintf(stderr, "handset register: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

Registration g_register({"register", "HANDSET_PATH HOST_FILE",
                         "register a program (\"\\Windows\\repllog.exe\") with its host executable", &Register});

} // namespace

} // namespace handset_tool
