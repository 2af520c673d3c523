// handset shot: a screenshot of the device's screen as an 8-bit RGB PNG.
#include <cstdio>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "tools/handset/command.h"

namespace handset_tool {

namespace {

int Shot(const Arguments &arguments)
{
    if (arguments.size() != 1) return Usage("shot");
    if (!HaveDevice()) return 1;
    handset::test::WaitForFrontIdle(5000);
    std::string error;
    if (!handset::test::SaveScreenshot(arguments[0], &error)) {
        std::fprintf(stderr, "handset shot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

Registration g_shot({"shot", "FILE.png", "save the screen as a PNG", &Shot});

} // namespace

} // namespace handset_tool
