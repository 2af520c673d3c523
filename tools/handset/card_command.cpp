// handset card: shows, inserts or pulls the storage card.
#include <cstdio>

#include "handset/handset.h"
#include "tools/handset/command.h"

namespace handset_tool {

namespace {

int Card(const Arguments &arguments)
{
    // The arguments are checked before the device, so a wrong word gets the usage and status 2
    // even when there is no device.
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments[0] != "in" && arguments[0] != "out"))
        return Usage("card");
    if (!HaveDevice()) return 1;
    if (arguments.empty()) {
        std::printf("%s\n", handset::device::CardInserted() ? "in" : "out");
        return 0;
    }
    // Only "in" or "out" can get this far, so anything but "in" means out.
    if (!handset::device::SetCardInserted(arguments[0] == "in")) {
        std::fprintf(stderr, "handset card: the card cannot be moved (error %u)\n", GetLastError());
        return 1;
    }
    return 0;
}

Registration g_card({"card", "[in|out]", "show, insert or pull the storage card", &Card});

} // namespace

} // namespace handset_tool
