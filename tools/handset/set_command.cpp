// handset set: one device setting (an empty value removes it).
#include <cstdio>

#include "handset/handset.h"
#include "tools/handset/command.h"
#include "tools/handset/key_script.h"

namespace handset_tool {

namespace {

int Set(const Arguments &arguments)
{
    int status = 0;
    if (SetDeviceSetting(arguments, &status)) return status;  // battery, memory, clock, mms-limit
    if (arguments.size() != 2) return Usage("set");
    if (!HaveDevice()) return 1;
    if (!handset::device::WriteSetting(arguments[0], arguments[1])) {
        std::fprintf(stderr, "handset set: %s cannot be set to \"%s\" (error %u)\n", arguments[0].c_str(),
                     arguments[1].c_str(), GetLastError());
        return 1;
    }
    return 0;
}

Registration g_set({"set", "NAME VALUE", "set a device setting (\"\" removes it)", &Set});

} // namespace

} // namespace handset_tool
