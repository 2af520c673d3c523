// handset log: the device log, every program's lines of the platform layer.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "handset/handset.h"
#include "tools/handset/command.h"

namespace handset_tool {

namespace {

int Log(const Arguments &arguments)
{
    bool clear = arguments.size() == 1 && arguments[0] == "--clear";
    if (!arguments.empty() && !clear) return Usage("log");
    if (!HaveDevice()) return 1;
    std::string path = handset::device::Root() + "/.handset/log";
    if (clear) {
        std::ofstream(path, std::ios::trunc);
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    if (in) std::cout << in.rdbuf();
    return 0;
}

Registration g_log({"log", "[--clear]", "show (or empty) the device log", &Log});

} // namespace

} // namespace handset_tool
